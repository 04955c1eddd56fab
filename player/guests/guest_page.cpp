/*
 * Returns the guests' whole web page as a view of a string literal, which lives as long as the
 * program, so no caller has to keep or free it. In the script, api() is the one path to the
 * server: it adds the token and turns the answer into `ok`, `status` and `body`, with an empty
 * object when the body isn't JSON. search() fills the song list, a tap on a song runs ask(), which
 * posts it, and refresh() redraws the queue after an answered post and every three seconds.
 */
#include "player/guests/guest_page.h"

namespace melodrix::guests {

// Every text that comes from the server (titles, names) goes in with textContent, never as
// markup. The token travels in the page's own address and goes on every request.
std::string_view guestPage() {
    // The PAGE delimiter is needed: the script contains a parenthesis followed by a quote, where
    // ask() closes the place number, and a plain R"( literal would end there. Typing waits 250 ms
    // before a search, so a quickly typed word costs one request, not one per letter; the refresh
    // timer adds one every three seconds. Storage access sits in try blocks because a browser may
    // refuse it, and then the name is not remembered. A failed refresh leaves the last queue on
    // show, while search() and ask() report errors in the status line.
    return R"PAGE(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer">
<title>Караоке: заказ песен</title>
<style>
body { font-family: sans-serif; margin: 0; background: #101828; color: #f2f4f7; }
main { max-width: 40em; margin: 0 auto; padding: 0.8em; }
h1 { font-size: 1.3em; margin: 0.3em 0 0.6em; }
h2 { font-size: 1.05em; margin: 1em 0 0.3em; color: #fdb022; }
label { display: block; margin: 0.5em 0 0.2em; }
input { width: 100%; box-sizing: border-box; font-size: 1.1em; padding: 0.5em;
        border-radius: 0.4em; border: 1px solid #475467; background: #1d2939; color: inherit; }
ul { list-style: none; padding: 0; margin: 0; }
#songs li { padding: 0.7em 0.5em; border-bottom: 1px solid #344054; cursor: pointer; }
#songs li:active { background: #344054; }
#songs .kind { color: #98a2b3; font-size: 0.85em; margin-left: 0.4em; }
#queue li, #now { padding: 0.35em 0.5em; }
#queue { max-height: 12em; overflow-y: auto; }
.singer { color: #fdb022; }
#status { min-height: 1.4em; margin: 0.6em 0; color: #6ce9a6; }
#status.bad { color: #fda29b; }
</style>
</head>
<body>
<main>
<h1>Караоке: заказ песен</h1>
<label for="name">Ваше имя</label>
<input id="name" maxlength="40" autocomplete="nickname">
<h2>Сейчас поёт</h2>
<div id="now">—</div>
<h2>Дальше</h2>
<ul id="queue"></ul>
<label for="search">Поиск песни: название или номер</label>
<input id="search" type="search" autocomplete="off">
<div id="status" role="status"></div>
<ul id="songs"></ul>
</main>
<script>
"use strict";
const token = new URLSearchParams(location.search).get("t") || "";
const nameBox = document.getElementById("name");
const searchBox = document.getElementById("search");
const statusBox = document.getElementById("status");
const kinds = { disc: "диск", file: "файл" };
try { nameBox.value = localStorage.getItem("melodrixSinger") || ""; } catch (e) {}
nameBox.addEventListener("change", () => {
  try { localStorage.setItem("melodrixSinger", nameBox.value.trim()); } catch (e) {}
});
function api(path, params, options) {
  const q = new URLSearchParams(params || {});
  q.set("t", token);
  return fetch(path + "?" + q.toString(), options || {}).then(r =>
    r.json().catch(() => ({})).then(body => ({ ok: r.ok, status: r.status, body: body })));
}
function tell(text, bad) {
  statusBox.textContent = text;
  statusBox.className = bad ? "bad" : "";
}
function item(singer, title) {
  const li = document.createElement("li");
  const who = document.createElement("span");
  who.className = "singer";
  who.textContent = singer;
  li.append(who, document.createTextNode(" — " + title));
  return li;
}
function showSongs(songs) {
  const list = document.getElementById("songs");
  list.replaceChildren();
  for (const song of songs) {
    const li = document.createElement("li");
    li.textContent = song.title;
    const kind = document.createElement("span");
    kind.className = "kind";
    kind.textContent = kinds[song.kind] || "";
    li.append(kind);
    li.addEventListener("click", () => ask(song));
    list.append(li);
  }
  if (songs.length === 0) tell("Ничего не нашлось", true);
}
let searchTimer = 0;
function search() {
  api("/api/songs", { q: searchBox.value }).then(r => {
    if (r.ok) showSongs(r.body.songs || []);
    else tell(r.body.error || "Ошибка", true);
  }).catch(() => tell("Нет связи с караоке", true));
}
searchBox.addEventListener("input", () => {
  clearTimeout(searchTimer);
  searchTimer = setTimeout(search, 250);
});
function ask(song) {
  const singer = nameBox.value.trim();
  if (!singer) { tell("Сначала впишите имя", true); nameBox.focus(); return; }
  try { localStorage.setItem("melodrixSinger", singer); } catch (e) {}
  api("/api/queue", {}, { method: "POST", headers: { "Content-Type": "application/json" },
                          body: JSON.stringify({ singer: singer, song: song.id }) })
    .then(r => {
      if (r.ok) tell("В очереди: " + song.title + " (место " + r.body.position + ")", false);
      else tell(r.body.error || "Ошибка", true);
      refresh();
    }).catch(() => tell("Нет связи с караоке", true));
}
function refresh() {
  api("/api/queue").then(r => {
    if (!r.ok) return;
    const now = document.getElementById("now");
    now.replaceChildren();
    if (r.body.now) now.append(item(r.body.now.singer, r.body.now.title));
    else now.textContent = "—";
    const list = document.getElementById("queue");
    list.replaceChildren();
    for (const s of r.body.queue || []) list.append(item(s.singer, s.title));
  }).catch(() => {});
}
search();
refresh();
setInterval(refresh, 3000);
</script>
</body>
</html>
)PAGE";
}

}  // namespace melodrix::guests
