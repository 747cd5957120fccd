#!/usr/bin/python3
"""Checks a Modern gallery in headless Chromium, as a visitor uses it.

Usage: modern_browser_check.py FOLDER

- every grid page at 390, 768 and 1440 pixels wide: every picture loads
  (also those loaded lazily), the page is no wider than the window;
- the overlay on the first page: a click opens it, the arrow keys move
  through the photos, the focus stays inside, Escape closes it and the focus
  returns to the thumbnail;
- with JavaScript off: a thumbnail leads to its photo page, and "Next"
  walks through every photo page, each showing its picture;
- over everything: no console error, no failed load, no request for anything
  outside FOLDER.

Prints "FAIL ..." per problem and "CHECKED ..." per step. Exit status 0 when
nothing failed, 1 otherwise, 77 when Chromium cannot start here.
"""
import json
import os
import sys
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_check  # noqa: E402  (the DevTools pipe driver)

WIDTHS = (390, 768, 1440)

IMAGES_LOADED = r"""
(async () => {
  window.scrollTo(0, document.body.scrollHeight);
  const imgs = [...document.images];
  imgs.forEach(i => { i.loading = 'eager'; });
  await Promise.all(imgs.map(i => i.complete ? 0 :
      new Promise(r => { i.addEventListener('load', r); i.addEventListener('error', r); })));
  window.scrollTo(0, 0);
  return JSON.stringify({
    images: imgs.map(i => [i.naturalWidth, i.currentSrc || i.src]),
    scrollWidth: document.documentElement.scrollWidth,
    innerWidth: window.innerWidth,
    links: [...document.links].map(a => a.href),
  });
})()
"""

OVERLAY_STATE = r"""
(async () => {
  const d = document.querySelector('dialog.viewer');
  const img = d ? d.querySelector('img') : null;
  if (img && !img.complete) await new Promise(r => { img.addEventListener('load', r); img.addEventListener('error', r); });
  const tiles = [...document.querySelectorAll('a.tile')];
  return JSON.stringify({
    open: !!(d && d.open),
    src: img ? img.currentSrc : '',
    width: img ? img.naturalWidth : 0,
    focusInside: !!(d && d.contains(document.activeElement)),
    focusTile: tiles.indexOf(document.activeElement),
    pageLink: d ? d.querySelector('a.open').getAttribute('href') : '',
  });
})()
"""

failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message)


def evaluate(browser, expression):
    result = browser.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                               "returnByValue": True})
    if "exceptionDetails" in result:
        raise RuntimeError("script failed: " + json.dumps(result["exceptionDetails"])[:500])
    return json.loads(result["result"]["value"])


def navigate(browser, url):
    browser.call("Page.navigate", {"url": url})
    browser.wait_event("Page.loadEventFired")


def key(browser, name, code):
    for kind in ("rawKeyDown", "keyUp"):
        browser.call("Input.dispatchKeyEvent", {"type": kind, "key": name, "code": name,
                                                "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code})
    time.sleep(0.2)


def click(browser, selector):
    box = evaluate(browser, "JSON.stringify((() => { const e = document.querySelector(%s); e.scrollIntoView();"
                            " const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })())"
                   % json.dumps(selector))
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1], "button": "left",
                                                  "clickCount": 1})
    time.sleep(0.3)


def file_url(path):
    return urllib.parse.urljoin("file:", urllib.request.pathname2url(path))


def check_events(browser, folder):
    """Console errors, exceptions, failed loads and requests outside the folder seen so far."""
    prefix = file_url(folder) + "/"
    for e in browser.events:
        method, params = e.get("method"), e.get("params", {})
        if method == "Runtime.exceptionThrown":
            fail("exception: " + json.dumps(params.get("exceptionDetails", {}))[:300])
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            fail("console error: " + json.dumps(params.get("args", []))[:300])
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
            fail("browser error: " + params["entry"].get("text", "") + " " + params["entry"].get("url", ""))
        elif method == "Network.requestWillBeSent":
            url = params.get("request", {}).get("url", "")
            if not (url.startswith(prefix) or url.startswith("data:") or url == "about:blank"):
                fail("request outside the gallery: " + url)
        elif method == "Network.loadingFailed" and not params.get("canceled"):
            # (a load cancelled by leaving the page or by a new srcset choice is no failure)
            fail("load failed: %s %s" % (params.get("errorText"), params.get("requestId")))
    browser.events.clear()


def grid_pages(folder):
    pages = ["index.html"]
    n = 2
    while os.path.exists(os.path.join(folder, "page%d.html" % n)):
        pages.append("page%d.html" % n)
        n += 1
    return pages


def check_grid(browser, folder):
    for width in WIDTHS:
        browser.call("Emulation.setDeviceMetricsOverride", {"width": width, "height": 800 if width > 500 else 844,
                                                            "deviceScaleFactor": 2 if width < 500 else 1,
                                                            "mobile": width < 500})
        for page in grid_pages(folder):
            navigate(browser, file_url(os.path.join(folder, page)))
            state = evaluate(browser, IMAGES_LOADED)
            if not state["images"]:
                fail("%s at %d: no pictures" % (page, width))
            for natural, src in state["images"]:
                if natural <= 0:
                    fail("%s at %d: picture not shown: %s" % (page, width, src))
            if state["scrollWidth"] > state["innerWidth"]:
                fail("%s at %d: %d pixels wide, wider than the window" % (page, width, state["scrollWidth"]))
            print("CHECKED %s at %d: %d pictures" % (page, width, len(state["images"])))
            check_events(browser, folder)


def check_overlay(browser, folder):
    browser.call("Emulation.setDeviceMetricsOverride", {"width": 1280, "height": 800, "deviceScaleFactor": 1,
                                                        "mobile": False})
    navigate(browser, file_url(os.path.join(folder, "index.html")))
    count = evaluate(browser, "JSON.stringify(document.querySelectorAll('a.tile').length)")
    click(browser, "a.tile")
    first = evaluate(browser, OVERLAY_STATE)
    if not first["open"]:
        fail("a click on a thumbnail did not open the overlay")
        return
    if first["width"] <= 0:
        fail("the overlay shows no picture: " + first["src"])
    if not first["focusInside"]:
        fail("the focus is not inside the overlay")
    seen = [first["pageLink"]]
    for _ in range(count - 1):
        key(browser, "ArrowRight", 39)
        state = evaluate(browser, OVERLAY_STATE)
        if state["width"] <= 0:
            fail("the overlay shows no picture after ArrowRight: " + state["src"])
        seen.append(state["pageLink"])
    if len(set(seen)) != count:
        fail("ArrowRight did not step through the %d photos: %s" % (count, seen))
    key(browser, "ArrowRight", 39)  # past the last: back to the first
    if evaluate(browser, OVERLAY_STATE)["pageLink"] != seen[0]:
        fail("ArrowRight after the last photo does not lead to the first")
    key(browser, "ArrowLeft", 37)
    if evaluate(browser, OVERLAY_STATE)["pageLink"] != seen[-1]:
        fail("ArrowLeft does not go back")
    key(browser, "Tab", 9)
    key(browser, "Tab", 9)
    key(browser, "Tab", 9)
    key(browser, "Tab", 9)
    if not evaluate(browser, OVERLAY_STATE)["focusInside"]:
        fail("Tab moved the focus out of the overlay")
    key(browser, "Escape", 27)
    closed = evaluate(browser, OVERLAY_STATE)
    if closed["open"]:
        fail("Escape did not close the overlay")
    if closed["focusTile"] != 0:
        fail("the focus did not return to the thumbnail (got tile %d)" % closed["focusTile"])
    print("CHECKED the overlay through %d photos" % count)
    check_events(browser, folder)


def check_without_script(browser, folder):
    browser.call("Emulation.setScriptExecutionDisabled", {"value": True})
    navigate(browser, file_url(os.path.join(folder, "index.html")))
    click(browser, "a.tile")
    browser.wait_event("Page.loadEventFired")
    # Without scripts Runtime.evaluate still runs (it is the DevTools' own), so the page can be asked.
    url = browser.call("Runtime.evaluate", {"expression": "location.href", "returnByValue": True})["result"]["value"]
    if "index.html" in url:
        fail("without JavaScript a thumbnail click stays on the grid page")
    pages = 0
    while url:
        pages += 1
        if pages > 500:
            fail("the Next links go round in a circle")
            break
        navigate(browser, url)
        state = evaluate(browser, IMAGES_LOADED)
        if len(state["images"]) != 1 or state["images"][0][0] <= 0:
            fail("photo page without its picture: " + url)
        if state["scrollWidth"] > state["innerWidth"]:
            fail("photo page wider than the window: " + url)
        nexts = browser.call("Runtime.evaluate", {
            "expression": "(document.querySelector('a[rel=next]') || {}).href || ''", "returnByValue": True})
        url = nexts["result"]["value"]
    print("CHECKED %d photo pages without JavaScript" % pages)
    browser.call("Emulation.setScriptExecutionDisabled", {"value": False})
    check_events(browser, folder)
    return pages


def main():
    folder = os.path.abspath(sys.argv[1])
    browser = browser_check.start()
    try:
        for domain in ("Runtime.enable", "Log.enable", "Network.enable"):
            browser.call(domain)
        check_grid(browser, folder)
        check_overlay(browser, folder)
        pages = check_without_script(browser, folder)
        print("PHOTO_PAGES %d" % pages)
    finally:
        browser.close()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
