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

  const colour = /^#[0-9A-Fa-f]{6}$/;
  function row(entry, withScore) {
    const li = document.createElement("li");
    const name = document.createElement("span");
    name.className = "name";
    name.textContent = String(entry.name ?? "");
    if (typeof entry.color === "string" && colour.test(entry.color)) name.style.color = entry.color;
    li.appendChild(name);
    if (withScore) {
      const score = document.createElement("span");
      score.className = "score";
      score.textContent = String(Number(entry.score) || 0);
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
    fill("level", state.levelBoard, true);
    fill("session", state.sessionBoard, true);
    fill("global", state.globalBoard, true);
    fill("winners", state.winners, false);

    const bar = state.hintBar || {};
    const share = Math.max(0, Math.min(1, Number(bar.fill) || 0));
    sections.hintbar.querySelector(".fill").style.width = Math.round(share * 1000) / 10 + "%";
    sections.hintbar.querySelector(".caption").textContent =
      bar.active ? "Chat fills the bar: " + Math.round(share * 100) + "%" : "Unattended mode is off";

    const c = state.connection || {};
    const dot = sections.connection.querySelector(".dot");
    dot.className = "dot " + (["Connected", "Connecting", "Disconnected"].includes(c.state) ? c.state : "");
    let text = "Not connected";
    if (c.state === "Connected") text = String(c.platform || "") + ": " + String(c.channel || "");
    else if (c.state === "Connecting") text = "Connecting to " + String(c.channel || "") + "…";
    else if (c.reason) text = "Disconnected (" + String(c.reason) + ")";
    sections.connection.querySelector(".text").textContent = text;
    document.body.dataset.updated = String(state.sequence ?? "");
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
      sections.connection.querySelector(".dot").className = "dot";
      sections.connection.querySelector(".text").textContent = "Waiting for the game…";
      setTimeout(connect, pause);
      pause = Math.min(pause * 2, 3000);
    };
  }
  connect();
})();
