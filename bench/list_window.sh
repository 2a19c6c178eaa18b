#!/usr/bin/env bash
# The real window with long lists (see bench/list_window.py): builds the test host in the release tree and
# measures it on a virtual display with the accessibility bus. Arguments: the list sizes (10000 100000).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/release-tree.sh cratewise_e2e_host
bash tests/e2e/session.sh /usr/bin/python3 bench/list_window.py --host build/release/cratewise_e2e_host "$@"
