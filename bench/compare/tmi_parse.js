// The same capture through tmi.js's parser, as its client does for each chat line: the
// raw message, then its badges, badge-info and emotes. Prints lines per second.
//   node tmi_parse.js CAPTURE [SECONDS]
"use strict";
const fs = require("fs");
const parse = require("tmi.js/lib/parser");

const file = process.argv[2];
const seconds = Number(process.argv[3] || 3);
const lines = fs.readFileSync(file, "utf8").split("\r\n").filter((l) => l.length > 0);

function once() {
    let chat = 0;
    for (const line of lines) {
        const message = parse.msg(line);
        if (message === null) continue;
        parse.badges(message.tags);
        parse.badgeInfo(message.tags);
        parse.emotes(message.tags);
        if (message.command === "PRIVMSG") chat++;
    }
    return chat;
}

// Warm the JIT up first, then measure whole passes for the time asked.
for (let i = 0; i < 20; i++) once();
let passes = 0;
const start = process.hrtime.bigint();
let elapsed = 0;
while (elapsed < seconds) {
    once();
    passes++;
    elapsed = Number(process.hrtime.bigint() - start) / 1e9;
}
const rate = (passes * lines.length) / elapsed;
console.log(JSON.stringify({ lines: lines.length, passes, seconds: elapsed, lines_per_s: rate }));
