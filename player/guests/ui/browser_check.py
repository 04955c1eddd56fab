#!/usr/bin/env python3
"""Drives the guests' page in headless Chromium over the DevTools protocol (standard library
only): types a name, searches, taps a song and waits to see it in the queue. A singer's name
written as markup must come back as text. Exits non-zero with a reason on any failure.

usage: browser_check.py URL SEARCH EXPECTED_TITLE SCREENSHOT.png
"""
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request


class WebSocket:
    def __init__(self, url):
        u = urllib.parse.urlparse(url)
        self.sock = socket.create_connection((u.hostname, u.port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {u.path} HTTP/1.1\r\nHost: {u.hostname}:{u.port}\r\n"
                           "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                           f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
                          .encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self.sock.recv(1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise RuntimeError(f"no WebSocket: {head!r}")

    def send(self, text):
        data = text.encode()
        header = bytearray([0x81])
        if len(data) < 126:
            header.append(0x80 | len(data))
        elif len(data) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        mask = os.urandom(4)
        self.sock.sendall(bytes(header) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _exact(self, n):
        out = b""
        while len(out) < n:
            chunk = self.sock.recv(n - len(out))
            if not chunk:
                raise RuntimeError("DevTools closed the connection")
            out += chunk
        return out

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._exact(2)
            length = b1 & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._exact(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._exact(8))[0]
            message += self._exact(length)
            if b0 & 0x80:
                return message.decode()


class Page:
    def __init__(self, ws):
        self.ws = ws
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            reply = json.loads(self.ws.receive())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"script failed: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, what, seconds=15):
        end = time.time() + seconds
        while time.time() < end:
            if self.eval(expression):
                return
            time.sleep(0.2)
        raise RuntimeError(f"timed out waiting for {what}")


def main():
    url, search, expected, screenshot = sys.argv[1:5]
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("browser_check: no chromium", file=sys.stderr)
        return 77
    profile = tempfile.mkdtemp(prefix="melodrix-chromium.")
    proc = subprocess.Popen([browser, "--headless=new", "--no-sandbox", "--disable-gpu",
                             "--no-first-run", "--remote-debugging-port=0",
                             f"--user-data-dir={profile}", "--window-size=412,900",
                             "about:blank"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
                break
            time.sleep(0.1)
        port = int(open(port_file).read().split("\n")[0])
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = Page(WebSocket(next(t for t in targets if t["type"] == "page")
                              ["webSocketDebuggerUrl"]))
        page.call("Page.enable")
        page.call("Page.navigate", url=url)
        page.wait_for("document.querySelectorAll('#songs li').length > 0", "the song list")
        singer = "<b>Гость</b>"
        # Typed as a guest would: the value, then the events the page listens to.
        page.eval(f"""(() => {{
            const name = document.getElementById('name');
            name.value = {json.dumps(singer)};
            name.dispatchEvent(new Event('change'));
            const search = document.getElementById('search');
            search.value = {json.dumps(search)};
            search.dispatchEvent(new Event('input'));
        }})()""")
        found = (f"[...document.querySelectorAll('#songs li')].find(li => "
                 f"li.firstChild.textContent === {json.dumps(expected)})")
        page.wait_for(f"!!({found}) && document.querySelectorAll('#songs li').length === 1",
                      f"the search to leave only {expected}")
        page.eval(f"({found}).click()")
        page.wait_for(f"[...document.querySelectorAll('#queue li')].some(li => "
                      f"li.querySelector('.singer').textContent === {json.dumps(singer)} && "
                      f"li.textContent.endsWith({json.dumps(' — ' + expected)}))",
                      "the song in the queue")
        if page.eval("document.querySelector('#queue b') !== null"):
            raise RuntimeError("a singer's name became markup")
        if page.eval("localStorage.getItem('melodrixSinger')") != singer:
            raise RuntimeError("the name was not kept in the browser")
        shot = page.call("Page.captureScreenshot", format="png")
        with open(screenshot, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        print("browser_check: queued", expected, "as", singer)
        return 0
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Exception as error:  # noqa: BLE001 - the reason is the test's output
        print(f"browser_check: {error}", file=sys.stderr)
        sys.exit(1)
