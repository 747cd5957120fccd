#!/usr/bin/python3
"""Opens a gallery's first page in headless Chromium, follows every link to
another page of the gallery, and reports what the browser shows.

Usage: browser_check.py FIRST_PAGE

Prints one line per page and per picture on it:
  PAGE <path> <tables>
  IMG <page path> <naturalWidth> <src as written>
Exit status 0 after the crawl, 77 when Chromium cannot start here (the
reason is printed), 1 on any other failure.

Chromium is driven over its DevTools pipe (file descriptors 3 and 4), so no
network port and no extra Python package are needed.
"""
import fcntl
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

CHROMIUM = "/usr/bin/chromium"
SKIP = 77

PAGE_SCRIPT = r"""
(async () => {
  await Promise.all([...document.images].map(i => i.complete ? 0 :
      new Promise(r => { i.addEventListener('load', r); i.addEventListener('error', r); })));
  return JSON.stringify({
    tables: document.querySelectorAll('table').length,
    images: [...document.images].map(i => [i.naturalWidth, i.getAttribute('src')]),
    links: [...document.links].map(a => a.href),
  });
})()
"""


class Browser:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="pictaro-chromium-")
        to_r, self.to_w = os.pipe()
        self.from_r, from_w = os.pipe()

        def wire():
            r = fcntl.fcntl(to_r, fcntl.F_DUPFD, 10)
            w = fcntl.fcntl(from_w, fcntl.F_DUPFD, 10)
            os.dup2(r, 3)
            os.dup2(w, 4)

        args = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-pipe", "about:blank"]
        self.proc = subprocess.Popen(args, preexec_fn=wire, close_fds=False, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(to_r)
        os.close(from_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def close(self):
        try:
            self.proc.kill()
            self.proc.wait(timeout=10)
        except Exception:
            pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.time()
            if left <= 0:
                raise TimeoutError("no answer from Chromium")
            ready, _, _ = select.select([self.from_r], [], [], left)
            if ready:
                chunk = os.read(self.from_r, 1 << 16)
                if not chunk:
                    raise EOFError("Chromium closed its DevTools pipe")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session:
            message["sessionId"] = self.session
        os.write(self.to_w, json.dumps(message).encode() + b"\0")
        deadline = time.time() + timeout
        while True:
            m = self._read_message(deadline)
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise RuntimeError(method + ": " + json.dumps(m["error"]))
                return m.get("result", {})
            self.events.append(m)

    def wait_event(self, method, timeout=30):
        deadline = time.time() + timeout
        while True:
            for i, e in enumerate(self.events):
                if e.get("method") == method:
                    del self.events[i]
                    return e
            self.events.append(self._read_message(deadline))

    def open_page(self, url):
        self.events.clear()
        self.call("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired")
        result = self.call("Runtime.evaluate",
                           {"expression": PAGE_SCRIPT, "awaitPromise": True, "returnByValue": True})
        return json.loads(result["result"]["value"])


def start():
    if not os.access(CHROMIUM, os.X_OK):
        print("SKIP: " + CHROMIUM + " is not installed")
        sys.exit(SKIP)
    browser = Browser()
    try:
        target = browser.call("Target.createTarget", {"url": "about:blank"}, timeout=60)
        attached = browser.call("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True})
        browser.session = attached["sessionId"]
        browser.call("Page.enable")
    except (TimeoutError, EOFError, OSError) as e:
        err = b""
        try:
            browser.proc.kill()
            err = browser.proc.stderr.read()[-600:]
        except Exception:
            pass
        browser.close()
        print("SKIP: Chromium cannot start here: %s %s" % (e, err.decode(errors="replace")))
        sys.exit(SKIP)
    return browser


def main():
    first = os.path.abspath(sys.argv[1])
    folder = os.path.dirname(first)
    browser = start()
    try:
        queue = [urllib.parse.urljoin("file:", urllib.request.pathname2url(first))]
        seen = set(queue)
        while queue:
            url = queue.pop(0)
            page = browser.open_page(url)
            path = urllib.request.url2pathname(urllib.parse.urlparse(url).path)
            print("PAGE %s %d" % (path, page["tables"]))
            for width, src in page["images"]:
                print("IMG %s %d %s" % (path, width, src))
            for link in page["links"]:
                link = link.split("#", 1)[0]
                parsed = urllib.parse.urlparse(link)
                if parsed.scheme != "file" or link in seen:
                    continue
                target = urllib.request.url2pathname(parsed.path)
                if os.path.dirname(target) == folder and target.endswith((".html", ".htm")):
                    seen.add(link)
                    queue.append(link)
    finally:
        browser.close()


if __name__ == "__main__":
    main()
