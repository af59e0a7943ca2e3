// Shows what the game pushes over its WebSocket. Every message is the whole state, so a
// page that joins late or misses messages is right again with the next one. Names are only
// ever set as text, never as markup; colours are used only when they are "#" and six
// hexadecimal digits.
(function () {
  "use strict";

  const all = ["level", "session", "global", "winners", "hintbar", "connection"];
  const asked = (new URLSearchParams(location.search).get("view") || "")
    .split(",").map((v) => v.trim().toLowerCase()).filter((v) => all.includes(v));
  const shown = asked.length ? asked : all;
  const sections = {};
  for (const section of document.querySelectorAll(".view")) {
    sections[section.dataset.view] = section;
    section.hidden = !shown.includes(section.dataset.view);
  }

  // The words in the game's language, from its text tables; English until the game answers.
  let texts = {};
  function t(id, fallback) {
    const v = texts[id];
    return typeof v === "string" && v !== "" ? v : fallback;
  }
  function fmt(format, ...args) {
    return String(format).replace(/\{(\d+)\}/g, (m, i) => (i < args.length ? String(args[i]) : m));
  }
  function points(n) {
    const one = n === 1 || (n === 0 && texts.pluralZeroIsOne === true);
    return fmt(t(one ? "Overlay_Points#one" : "Overlay_Points#other", "{0}"), n);
  }
  const labelled = Array.from(document.querySelectorAll("[data-text]"));
  for (const el of labelled) el.dataset.fallback = el.textContent;

  const colour = /^#[0-9A-Fa-f]{6}$/;
  function row(entry, withScore) {
    const li = document.createElement("li");
    if (typeof entry.mark === "string" && entry.mark !== "") {
      const mark = document.createElement("span");
      mark.className = "mark";
      mark.textContent = entry.mark;
      mark.title = String(entry.platform ?? "");
      if (typeof entry.markColor === "string" && colour.test(entry.markColor)) mark.style.color = entry.markColor;
      li.appendChild(mark);
    }
    const name = document.createElement("span");
    name.className = "name";
    name.textContent = String(entry.name ?? "");
    if (typeof entry.color === "string" && colour.test(entry.color)) name.style.color = entry.color;
    li.appendChild(name);
    if (withScore) {
      const score = document.createElement("span");
      score.className = "score";
      score.textContent = points(Number(entry.score) || 0);
      li.appendChild(score);
    }
    return li;
  }

  function fill(view, entries, withScore) {
    const section = sections[view];
    const list = section.querySelector(".rows");
    const rows = Array.isArray(entries) ? entries.slice(0, 10) : [];
    list.replaceChildren(...rows.map((e) => row(e, withScore)));
    section.querySelector(".empty").hidden = rows.length > 0;
  }

  function show(state) {
    if (state.texts && typeof state.texts === "object") texts = state.texts;
    if (typeof state.lang === "string" && /^[a-z]{2}$/.test(state.lang)) document.documentElement.lang = state.lang;
    for (const el of labelled) el.textContent = t(el.dataset.text, el.dataset.fallback);
    fill("level", state.levelBoard, true);
    fill("session", state.sessionBoard, true);
    fill("global", state.globalBoard, true);
    fill("winners", state.winners, false);

    const bar = state.hintBar || {};
    const share = Math.max(0, Math.min(1, Number(bar.fill) || 0));
    sections.hintbar.querySelector(".fill").style.width = Math.round(share * 1000) / 10 + "%";
    sections.hintbar.querySelector(".caption").textContent =
      bar.active ? fmt(t("Overlay_BarFill", "Chat fills the bar: {0}%"), Math.round(share * 100))
        : t("Overlay_BarOff", "Unattended mode is off");

    // Every connection a line; a game that lists none still has the one it reports last.
    const listed = Array.isArray(state.connections) && state.connections.length ? state.connections : [state.connection || {}];
    const several = listed.length > 1;
    sections.connection.replaceChildren(...listed.map((c) => connectionLine(c || {}, several)));
    document.body.dataset.updated = String(state.sequence ?? "");
  }

  function connectionLine(c, named) {
    const platform = String(c.platform || "");
    let text = t("Overlay_NotConnected", "Not connected");
    if (c.state === "Connected") text = platform + ": " + String(c.channel || "");
    else if (c.state === "Connecting") text = fmt(t("Overlay_Connecting", "Connecting to {0}…"), String(c.channel || ""));
    else if (c.state === "Reconnecting") text = t("Overlay_Reconnecting", "Reconnecting…");
    else if (c.reason) text = fmt(t("Overlay_Disconnected", "Disconnected ({0})"), String(c.reason));
    if ((named || c.state === "Reconnecting") && c.state !== "Connected" && platform) text = platform + ": " + text;
    return waitingLine(c.state, text);
  }

  function waitingLine(state, text) {
    const line = document.createElement("p");
    line.className = "connection";
    const dot = document.createElement("span");
    dot.className = "dot " + (["Connected", "Connecting", "Reconnecting", "Disconnected"].includes(state) ? state : "");
    const words = document.createElement("span");
    words.className = "text";
    words.textContent = text;
    line.append(dot, words);
    return line;
  }

  // The game may restart or not run yet: keep trying, a little slower each time.
  let pause = 250;
  function connect() {
    const socket = new WebSocket("ws://" + location.host + "/ws");
    socket.onopen = () => { pause = 250; document.body.dataset.connected = "yes"; };
    socket.onmessage = (event) => {
      try { show(JSON.parse(event.data)); } catch (e) { /* a broken message waits for the next */ }
    };
    socket.onclose = () => {
      document.body.dataset.connected = "no";
      sections.connection.replaceChildren(waitingLine("", t("Overlay_Waiting", "Waiting for the game…")));
      setTimeout(connect, pause);
      pause = Math.min(pause * 2, 3000);
    };
  }
  connect();
})();
