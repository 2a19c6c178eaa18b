"""A loopback stand-in for the Discogs API, shaped like its answers, for the end-to-end tests.

It answers the database search (one query in several pages), the entity lookups (a label among them whose
profile is written in the service's markup), the identity of the user "me", that user's collection and
wantlist and the update manifest, accepts one collection change, and remembers every request it saw, so that
a test can tell which actions reached the service and how often.
"""

import json
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

WEB = "https://www.discogs.com"

RELEASE_HIT = {
    "id": 1001,
    "type": "release",
    "title": "Gyp Heldbyg - Quiet Harbour",
    "country": "Norway",
    "year": "2001",
    "label": ["Northbound", "Northbound"],
    "catno": "NB 012",
    "format": ["Vinyl", "LP", "Album"],
    "uri": "/Gyp-Heldbyg-Quiet-Harbour/release/1001",
    "resource_url": "http://127.0.0.1/releases/1001",
}

MASTER_HIT = {
    "id": 2002,
    "type": "master",
    "title": "Gyp Heldbyg - Quiet Harbour",
    "year": "2001",
    "uri": "/Gyp-Heldbyg-Quiet-Harbour/master/2002",
    "resource_url": "http://127.0.0.1/masters/2002",
}

LIGHTHOUSE_HIT = {
    "id": 1003,
    "type": "release",
    "title": "Gyp Heldbyg - Lighthouse Keeper",
    "year": "2004",
    "label": ["Northbound"],
    "catno": "NB 031",
    "format": ["CD", "Album"],
    "uri": "/Gyp-Heldbyg-Lighthouse-Keeper/release/1003",
    "resource_url": "http://127.0.0.1/releases/1003",
}

RELEASE = {
    "id": 1001,
    "title": "Quiet Harbour",
    "artists": [{"name": "Gyp Heldbyg", "id": 77, "join": "", "anv": "", "role": ""}],
    "labels": [{"name": "Northbound", "catno": "NB 012", "id": 5}],
    "formats": [{"name": "Vinyl", "qty": "1", "descriptions": ["LP", "Album"]}],
    "country": "Norway",
    "released": "2001-03-00",
    "released_formatted": "Mar 2001",
    "year": 2001,
    "genres": ["Electronic"],
    "styles": ["Ambient"],
    "tracklist": [
        {"position": "A1", "title": "Low Tide", "duration": "5:12", "type_": "track"},
        {"position": "A2", "title": "Harbour Lights", "duration": "6:40", "type_": "track"},
    ],
    "community": {"have": 12, "want": 30, "rating": {"count": 4, "average": 4.25}},
    "uri": WEB + "/Gyp-Heldbyg-Quiet-Harbour/release/1001",
    "resource_url": "http://127.0.0.1/releases/1001",
}

MASTER = {
    "id": 2002,
    "title": "Quiet Harbour",
    "artists": [{"name": "Gyp Heldbyg", "id": 77}],
    "year": 2001,
    "main_release": 1001,
    "uri": WEB + "/Gyp-Heldbyg-Quiet-Harbour/master/2002",
}

VERSIONS = {
    "pagination": {"per_page": 50, "items": 1, "page": 1, "pages": 1},
    "versions": [
        {"id": 1001, "title": "Quiet Harbour", "label": "Northbound", "catno": "NB 012",
         "country": "Norway", "released": "2001", "format": "Vinyl, LP, Album",
         "resource_url": "http://127.0.0.1/releases/1001"},
    ],
}


IDENTITY = {"id": 1, "username": "me", "resource_url": "http://127.0.0.1/users/me", "consumer_name": "Cratewise"}

FOLDERS = {"folders": [{"id": 0, "count": 1, "name": "All"}, {"id": 1, "count": 1, "name": "Uncategorized"}]}

COLLECTION_RELEASE = {
    "id": 3003,
    "title": "Northern Lights",
    "artists": [{"name": "Gyp Heldbyg", "id": 77}],
    "country": "Norway",
    "year": 2005,
    "uri": WEB + "/Gyp-Heldbyg-Northern-Lights/release/3003",
}

WANTED_RELEASE = {
    "id": 4004,
    "title": "Fjord Echoes",
    "artists": [{"name": "Gyp Heldbyg", "id": 77}],
    "country": "Norway",
    "year": 2008,
    "uri": WEB + "/Gyp-Heldbyg-Fjord-Echoes/release/4004",
}

COLLECTION_ITEMS = {
    "pagination": {"per_page": 100, "items": 1, "page": 1, "pages": 1},
    "releases": [{"id": 3003, "instance_id": 31, "folder_id": 1, "rating": 2,
                  "basic_information": {"id": 3003, "title": "Northern Lights", "year": 2005,
                                        "artists": [{"name": "Gyp Heldbyg"}],
                                        "labels": [{"name": "Northbound", "catno": "NB 044"}]}}],
}

WANTS = {
    "pagination": {"per_page": 100, "items": 1, "page": 1, "pages": 1},
    "wants": [{"id": 4004, "rating": 0, "notes": "",
               "basic_information": {"id": 4004, "title": "Fjord Echoes", "year": 2008,
                                     "artists": [{"name": "Gyp Heldbyg"}]}}],
}

# A label whose profile is written in the service's markup.
LABEL = {
    "id": 1,
    "name": "Planet E",
    "profile": "[b]Label owner:[/b] [a=Carl Craig].\r\nSister label of [l=Community Projects], home of [r123456]; "
               "see [url=https://planet-e.example]the label's site[/url].",
    "uri": WEB + "/label/1-Planet-E",
    "releases_url": "http://127.0.0.1/labels/1/releases",
}

LABEL_RELEASES = {
    "pagination": {"per_page": 50, "items": 1, "page": 1, "pages": 1},
    "releases": [{"id": 1001, "title": "Quiet Harbour", "catno": "NB 012", "year": 2001, "format": "Vinyl",
                  "resource_url": "http://127.0.0.1/releases/1001"}],
}


# A search with more hits than one page holds: the service's pages of 50.
TIDE_HITS = [{"id": 5000 + n, "type": "release", "title": "Gyp Heldbyg - Tide Pool %d" % n, "year": "2010",
              "label": ["Northbound"], "catno": "NB %d" % (100 + n), "format": ["CD"],
              "uri": "/Gyp-Heldbyg-Tide-Pool-%d/release/%d" % (n, 5000 + n),
              "resource_url": "http://127.0.0.1/releases/%d" % (5000 + n)}
             for n in range(1, 121)]
PER_PAGE = 50


def paged(hits, params):
    try:
        page = int((params.get("page") or ["1"])[0])
    except ValueError:
        page = 1
    pages = max(1, (len(hits) + PER_PAGE - 1) // PER_PAGE)
    return {"pagination": {"per_page": PER_PAGE, "items": len(hits), "page": page, "pages": pages},
            "results": hits[(page - 1) * PER_PAGE:page * PER_PAGE]}


def search_answer(params):
    query = (params.get("q") or [""])[0].lower()
    if "tide" in query:
        return paged(TIDE_HITS, params)
    if "lighthouse" in query:
        results = [LIGHTHOUSE_HIT]
    elif "quiet" in query:
        results = [RELEASE_HIT, MASTER_HIT]
    else:
        results = []
    return {"pagination": {"per_page": 50, "items": len(results), "page": 1, "pages": 1},
            "results": results}


# A collector's folder of 250 records, "Record 001" to "Record 250", in pages of up to 100; each rated 0
# unless the rating was changed "on the web site" here (record number -> rating).
CRATE_SIZE = 250
CRATE_RATINGS = {}


def crate_page(params):
    try:
        page = max(1, int((params.get("page") or ["1"])[0]))
        per_page = max(1, min(100, int((params.get("per_page") or ["50"])[0])))
    except ValueError:
        page, per_page = 1, 50
    numbers = range(1, CRATE_SIZE + 1)
    if params.get("sort") == ["added"] and params.get("sort_order") == ["desc"]:
        numbers = numbers[::-1]
    chosen = numbers[(page - 1) * per_page:page * per_page]
    pages = (CRATE_SIZE + per_page - 1) // per_page
    return {"pagination": {"per_page": per_page, "items": CRATE_SIZE, "page": page, "pages": pages},
            "releases": [{"id": 7000 + n, "instance_id": 8000 + n, "folder_id": 1, "rating": CRATE_RATINGS.get(n, 0),
                          "date_added": "2020-01-01T00:00:%02d-00:00" % (n % 60),
                          "basic_information": {"id": 7000 + n, "title": "Record %03d" % n, "year": 1999,
                                                "artists": [{"name": "Crate Band"}]}}
                         for n in chosen]}


ROUTES = {
    "/releases/1001": lambda params: RELEASE,
    "/releases/3003": lambda params: COLLECTION_RELEASE,
    "/releases/4004": lambda params: WANTED_RELEASE,
    "/masters/2002": lambda params: MASTER,
    "/masters/2002/versions": lambda params: VERSIONS,
    "/labels/1": lambda params: LABEL,
    "/labels/1/releases": lambda params: LABEL_RELEASES,
    "/database/search": search_answer,
    "/oauth/identity": lambda params: IDENTITY,
    "/users/me/collection/folders": lambda params: FOLDERS,
    "/users/me/collection/fields": lambda params: {"fields": []},
    "/users/me/collection/value": lambda params: {"minimum": "$1.00", "median": "$2.00", "maximum": "$3.00"},
    "/users/me/collection/folders/0/releases": lambda params: COLLECTION_ITEMS,
    "/users/me/wants": lambda params: WANTS,
    "/users/digger/collection/folders": lambda params: {"folders": [{"id": 0, "count": CRATE_SIZE, "name": "All"}]},
    "/users/digger/collection/fields": lambda params: {"fields": []},
    "/users/digger/collection/value": lambda params: {"minimum": "$1.00", "median": "$2.00", "maximum": "$3.00"},
    "/users/digger/collection/folders/0/releases": crate_page,
}

# Changes the service accepts with 204 and no body.
CHANGES = {
    ("POST", "/users/me/collection/folders/1/releases/3003/instances/31"),
    ("DELETE", "/users/me/collection/folders/1/releases/3003/instances/31"),
}

# Searches for these take their time (seconds), or get no answer at all (None) until the service stops.
SLOW_QUERIES = {"slow quiet": 5.0, "silence": None}


class FakeService:
    """`current_version`: the version of the program under test; the update manifest offers that version, so
    the program has the latest one. Without it no manifest is served."""

    def __init__(self, current_version=""):
        self.requests = []
        self.manifest = ({"version": current_version, "download_url": "https://cratewise.example/download"}
                         if current_version else None)
        self.delay = 0.0  # seconds before each answer
        self.change_delay = 0.0  # seconds before each answer to a change
        self.rate_limit = None  # the requests a minute each answer's X-Discogs-Ratelimit says, if any
        self._lock = threading.Lock()
        self._stopping = threading.Event()
        service = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def _record(self, method):
                parsed = urllib.parse.urlsplit(self.path)
                params = urllib.parse.parse_qs(parsed.query)
                with service._lock:
                    service.requests.append({"method": method, "path": parsed.path, "params": params,
                                             "headers": dict(self.headers)})
                    delay = service.delay
                # As slow as the real service, so that the window is seen blocked in a request.
                if delay:
                    time.sleep(delay)
                return parsed.path, params

            def do_GET(self):
                path, params = self._record("GET")
                if path == "/database/search" and params.get("q", [""])[0] in SLOW_QUERIES:
                    service._stopping.wait(SLOW_QUERIES[params["q"][0]])
                route = ROUTES.get(path)
                if path == "/cratewise/latest.json" and service.manifest is not None:
                    self._answer(200, service.manifest)
                elif route is None:
                    self._answer(404, {"message": "The requested resource was not found."})
                else:
                    self._answer(200, route(params))

            def _change(self, method):
                path, _ = self._record(method)
                if service.change_delay:
                    time.sleep(service.change_delay)
                if (method, path) in CHANGES:
                    self.send_response(204)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                else:
                    self._answer(404, {"message": "The requested resource was not found."})

            def do_POST(self):
                self._change("POST")

            def do_PUT(self):
                self._change("PUT")

            def do_DELETE(self):
                self._change("DELETE")

            def _answer(self, status, value):
                body = json.dumps(value).encode("utf-8")
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                if service.rate_limit:
                    self.send_header("X-Discogs-Ratelimit", str(service.rate_limit))
                    self.send_header("X-Discogs-Ratelimit-Used", "1")
                    self.send_header("X-Discogs-Ratelimit-Remaining", str(service.rate_limit - 1))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self._server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)

    @property
    def base_url(self):
        return "http://127.0.0.1:%d/" % self._server.server_address[1]

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        self._stopping.set()
        self._server.shutdown()
        self._server.server_close()

    def paths(self):
        with self._lock:
            return [r["path"] for r in self.requests]

    def count(self, path, method="GET"):
        with self._lock:
            return sum(1 for r in self.requests if r["path"] == path and r["method"] == method)

    def count_newest_first(self, path):
        """The reads of `path` newest first: a refresh's, not a whole read's."""
        with self._lock:
            return sum(1 for r in self.requests
                       if r["path"] == path and r["params"].get("sort_order") == ["desc"])

    def searches(self):
        with self._lock:
            return [r["params"] for r in self.requests if r["path"] == "/database/search"]
