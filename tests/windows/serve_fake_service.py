"""Runs the end-to-end tests' loopback fake service for the Windows window tests.

Usage: serve_fake_service.py URL_FILE REQUEST_LOG
Writes the service's address to URL_FILE once it listens; on SIGTERM writes the path of every request it
saw, one a line, to REQUEST_LOG and ends.
"""

import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from fake_service import FakeService  # noqa: E402


def main():
    url_file, request_log = sys.argv[1], sys.argv[2]
    service = FakeService().start()

    def stop(*_):
        service.stop()
        with open(request_log, "w", encoding="utf-8") as log:
            log.writelines(path + "\n" for path in service.paths())
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    with open(url_file + ".part", "w", encoding="utf-8") as out:
        out.write(service.base_url)
    os.rename(url_file + ".part", url_file)
    while True:
        signal.pause()


if __name__ == "__main__":
    main()
