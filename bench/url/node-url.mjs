// Node's URL over the same corpus as bench-url: node node-url.mjs FILE ROUNDS
import { readFileSync } from "node:fs";

const [file, roundsText = "5"] = process.argv.slice(2);
const corpus = readFileSync(file, "utf8").split("\n").filter((line) => line.length > 0)
  .map((line) => {
    const tab = line.indexOf("\t");
    return tab < 0 ? [line, undefined] : [line.slice(0, tab), line.slice(tab + 1)];
  });
let best = 0;
let checksum = 0;
let failures = 0;
for (let round = 0; round < Number(roundsText); round++) {
  const start = process.hrtime.bigint();
  for (const [input, base] of corpus) {
    try {
      checksum += new URL(input, base).href.length;
    } catch {
      failures++;
    }
  }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  best = Math.max(best, corpus.length / seconds);
}
console.log(`node-url: ${corpus.length} URLs, best ${best.toFixed(0)} URLs/s (failures ${failures / Number(roundsText)}, checksum ${checksum})`);
