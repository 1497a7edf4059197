#!/usr/bin/env node
// Differential check of url-parse against Node's URL: builds a large,
// deterministic corpus of inputs (and input/base pairs), runs both on it and
// reports how many inputs were compared and which ones differ.
//
//   node tools/url-parse/compare-with-node.mjs [--url-parse PATH] [--mutations N]
//        [--show N] [--seed N] [--out FILE]
//
// Inputs never hold a tab or a line break: url-parse reads one line per input
// and a tab separates the base. Failures are compared as failures only: Node
// throws one TypeError for all of them.
//
// Differences that match one of the known departures of Node 20 from the URL
// Standard (listed below, each checked by its exact shape) are counted apart;
// the exit status is 0 only when no other difference is left.
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { domainToASCII, domainToUnicode, fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const options = {
  urlParse: resolve(here, "../../build/url/tools/url-parse/url-parse"),
  mutations: 40000,
  show: 30,
  seed: 20240601,
  out: null,
};
for (let i = 2; i < process.argv.length; i += 2) {
  const [flag, value] = [process.argv[i], process.argv[i + 1]];
  if (flag === "--url-parse") options.urlParse = resolve(value);
  else if (flag === "--mutations") options.mutations = Number(value);
  else if (flag === "--show") options.show = Number(value);
  else if (flag === "--seed") options.seed = Number(value);
  else if (flag === "--out") options.out = value;
  else {
    console.error(`unknown option ${flag}`);
    process.exit(2);
  }
}

// A small deterministic generator (mulberry32), so every run sees the same corpus.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = generator(options.seed);
const pick = (list) => list[Math.floor(random() * list.length)];
const chance = (p) => random() < p;

const schemes = ["http", "https", "ws", "wss", "ftp", "file", "sc", "web+demo", "mailto",
  "data", "about", "blob", "javascript", "tovin", "HTTP", "Https", "a1+-.x"];

const hosts = [
  // domains
  "example.com", "EXAMPLE.COM", "a.b.c.d.e", "localhost", "LOCALHOST", "a.localhost",
  "tovin.localhost", "xn--", "xn--a", "xn--nxasmq6b", "XN--NXASMQ6B.com", "xn--bcher-kva.de",
  "xn--ls8h.la", "xn--zz", "a..b", ".", "..", "a.", ".a", "-a-.b", "ab--c.d", "a_b.c",
  "a~b.c", "a!b$c&d'e(f)g*h+i,j;k=l", "%41%42.com", "ex%2Eample.com", "%zz.com", "a%.com",
  "%00.com", "a%7Fb", "a%20b", "\u007fa", "a<b", "a>b", "a^b", "a|b", "a`b", "a{b}", "a\"b",
  // unicode domains
  "bücher.de", "BÜCHER.DE", "例え.テスト", "مثال.إختبار", "пример.испытание", "ü.ü",
  "faß.de", "ＥＸＡＭＰＬＥ.com", "a\u3002b", "a\uff0eb", "a\uff61b", "\u00ad", "a\u00adb",
  "a\u200db", "a\u200cb", "\u0646\u0627\u200c\u0645\u0647.com", "\ud83d\ude00.la",
  "\u2100.com", "\uff05.com", "\ufffd.com", "\ufeffa.com", "a\u0301.com", "\u0301a.com",
  "ab\u05d0.com", "\u05d0\u05d1.com", "1\u05d0.com", "\u05d0.1", "\u0661\u0662.com",
  "\u0967.com", "x\u2024y", "\u2488.com", "\u24b6.com", "\u1e9e.com", "\u03c2.com",
  "\u0130.com", "K.com", "\u212a.com", "\u2665.com", "\u0080", "\u00a0", "xn--ls8h\u00fc",
  "xn--\u00fc", "\u0435\u0445\u0430\u0442\u0440\u0435.com",
  // IPv4 forms
  "127.0.0.1", "0", "1", "0x7f.1", "0x7F.0.0.1", "0177.0.0.1", "017700000001", "2130706433",
  "4294967295", "4294967296", "0xffffffff", "0x100000000", "1.2.3.4.", "1.2.3.4..",
  "1.2.3.4.5", "1.2.3.256", "1.2.65535", "1.2.65536", "1.16777215", "1.16777216",
  "256.1.1.1", "0x", "0x.0x.0x.0x", "09", "08.1", "0x1g", "1.0x", ".1.2.3", "1..2",
  "1.2.3.09", "a.1", "1.a", "a.1.2", "foo.0x4", "foo.09", "0..0x300", "0xff.0xff.0xff.0xff",
  "00000000000000000000000000000000000001.1", "1.2.3.4.5.", "999999999999999999999",
  "0x0000000000000000000000001", "\uff10\uff58\uff43\uff10.0\uff58\uff43\uff10",
  "%30%78%63%30.1", "1%2e2%2e3%2e4", "1.2.3.4%00",
  // IPv6 forms
  "[::1]", "[::]", "[1:2:3:4:5:6:7:8]", "[1:2:3:4:5:6:7:8:9]", "[1::]", "[::1:2]",
  "[1:0:0:2:0:0:0:3]", "[0:0:1:0:0:1:0:0]", "[::ffff:127.0.0.1]", "[::127.0.0.1]",
  "[1:2:3:4:5:6:1.2.3.4]", "[1:2:3:4:5:6:7:1.2.3.4]", "[::1.2.3.]", "[::1.2.3.4.5]",
  "[::01.2.3.4]", "[::1.2.3.256]", "[::1.2]", "[1::2::3]", "[:1]", "[1:]", "[1:::2]",
  "[12345::]", "[FFFF::ABCD]", "[0000:0000::0001]", "[::ffff:1.2.3.4%]", "[::%31]",
  "[]", "[", "]", "[::1", "::1]", "[::1]x", "x[::1]", "[v1.x]", "[0::0::0]",
  "[1:2:3:4:5:6:7::]", "[::2:3:4:5:6:7:8]", "[1:2:3:4:5:6:7:8::]",
  // empty and odd
  "", "@", ":", "%", "#", "?", "/", "\\", " ", "a b", "a\u0000b", "ex@mple", "a:b", "a%40b",
];

const userinfos = ["", "user@", "user:pass@", ":pass@", "user:@", "@", "u@v@", "u:p:q@",
  "us er:pa ss@", "ü:ö@", "%40:%3A@", "a;b=c@", "[x]@", "a/b@"];
const ports = ["", ":", ":0", ":80", ":443", ":21", ":8080", ":65535", ":65536",
  ":000080", ":4310", ":99999999999999999999", ":8a", ":-1", ": 80", ":80 ready", ":1:2"];
const paths = ["", "/", "/a/b/c", "/a/./b/../c", "/a/%2e/b/%2E%2e/c", "/..", "/./", "/a/..",
  "/a/.%2E/b", "/a//b", "\\a\\b", "/a\\b", "/C:/x", "/C|/x", "/c:", "/C|", "/a b",
  "/ü/é", "/%zz/%41", "/a?b", "/{}`^|\"<>", "/a#b", "/.../....", "/%2e%2e/x", "/a/b/..",
  "/a/b/.", "//x//y", "/\u0000\u001f\u007f", "/~!$&'()*+,;=:@", "/%", "/a%2fb"];
const queries = ["", "?", "?a=b", "?a=b&c=d", "?a b", "?a'b", "?\"<>#", "?ü", "?%zz",
  "?q=\u0000\u007f", "?`{}|^", "??"];
const fragments = ["", "#", "#x", "#a b", "#a#b", "#ü", "#`<>\"", "#%zz", "#\u0000\u007f",
  "#{}|^"];

function authorityUrl() {
  return pick(schemes) + "://" + (chance(0.2) ? pick(userinfos) : "") + pick(hosts) +
    (chance(0.3) ? pick(ports) : "") + pick(paths) + (chance(0.3) ? pick(queries) : "") +
    (chance(0.3) ? pick(fragments) : "");
}

const realistic = [
  "http://127.0.0.1:4310", "http://127.0.0.1:4310/", "http://127.0.0.1:4310 ready",
  "http://localhost:8080/workbench?tab=1#top", "HTTP://LOCALHOST:8080/", "http://[::1]:80/",
  "https://user:secret@example.com:8443/path/to/file.html?query=1&b=2#frag",
  "https://www.example.org/search?q=%E4%BD%A0%E5%A5%BD&lang=zh", "ws://chat.example.com/socket",
  "wss://chat.example.com:443/socket", "ftp://ftp.example.com:21/pub/file.txt",
  "file:///home/user/doc.txt", "file:///C:/Windows/System32", "file://server/share/file",
  "file://localhost/etc/passwd", "file:C:/x", "file:/x/y", "file:x", "file://", "file:",
  "mailto:someone@example.com?subject=Hi%20there&body=x", "mailto:a@b?subject=x",
  "data:text/html,<p>Hello</p>", "data:image/png;base64,iVBORw0KGgo=", "about:blank",
  "about:srcdoc", "blob:https://example.com/550e8400-e29b-41d4-a716-446655440000",
  "blob:http://127.0.0.1:4310/abc", "blob:file:///x", "blob:null/x", "blob:ftp://x/y",
  "blob:", "blob:blob:https://a/", "javascript:alert(1)", "javascript:void(0)",
  "tovin://localhost/index.html", "tel:+1-555-0100", "urn:isbn:0451450523",
  "sc://host/path", "sc:/path", "sc:path", "sc://", "sc:", "sc://@/", "sc://:/", "sc://x:1/",
  "non-spec:/.//p", "non-spec:/..//p", "web+demo:/.//not-a-host/", "git+ssh://git@host/repo",
  "http://example.com/a/b/../../../c", "http:example.com", "http:/example.com", "http:\\\\x\\y",
  "https:/\\/x", "http://ex ample.com", "http://a:b@c:d/", "http://%E2%98%83.com",
];

const bases = ["http://a/b/c/d;p?q", "https://example.com/dir/file?x#y", "file:///C:/a/b",
  "file:///home/u/f", "file://host/share/x", "sc://h/a/b", "sc:/a/b", "sc:opaque",
  "mailto:a@b", "data:text/plain,x", "about:blank", "http://[::1]:8080/x/", "ws://w/"];
const relatives = ["", "g", "./g", "g/", "/g", "//g", "?y", "g?y", "#s", "g#s", "g?y#s", ";x",
  "g;x", "g;x?y#s", ".", "./", "..", "../", "../g", "../..", "../../", "../../g",
  "../../../g", "/./g", "/../g", "g.", ".g", "g..", "..g", "./../g", "./g/.", "g/./h",
  "g/../h", "\\g", "\\\\g", "C:", "C|/x", "/C:", "//C:", "file:g", "http:g", "http:/g",
  "https:g", "sc:g", "//", "///", "////x", "?", "#", "%2e%2e/x", ".%2E/x", "a b", "ü",
  "//user@host", "//host:99", "//[::1]", "//0x7f.1", "/\\x", "\\\\server\\share",
  "file:", "file:/", "file://", "file:///", "file:?q", "file:#f", "..\\x", "//ü/",
  "http://a:b@/", "//@", "x:", ":", "::", "c:\\x", "javascript:x", "blob:x"];

// Characters the mutations insert: the parser's delimiters, odd ASCII and
// some non-ASCII code points.
const mutationAlphabet = [":", "/", "\\", "@", "#", "?", "[", "]", "%", ".", " ", "\u0000",
  "\u001f", "\u007f", "%2e", "%2E", "%00", "%41", "%zz", "0x", "0", "9", "::", "..", "//",
  "ü", "例", "\u200d", "\u00ad", "\u05d0", "\ud83d\ude00", "\uff0e", "xn--", "|", "^", "'",
  "\"", "<", ">", "`", "{", "}", "~", "+", "-", "=", "&", ";", ",", "C:", "C|", "localhost",
  "1", "255", "256", "ffff", "\ufffd", "\ud800"];

function mutate(text) {
  const times = 1 + Math.floor(random() * 3);
  let out = text;
  for (let i = 0; i < times; i++) {
    const at = Math.floor(random() * (out.length + 1));
    const kind = random();
    if (kind < 0.45) {
      out = out.slice(0, at) + pick(mutationAlphabet) + out.slice(at);
    } else if (kind < 0.65) {
      out = out.slice(0, at) + out.slice(at + 1 + Math.floor(random() * 3));
    } else if (kind < 0.8) {
      out = out.slice(0, at) + pick(mutationAlphabet) + out.slice(at + 1);
    } else if (kind < 0.9) {
      const length = Math.floor(random() * 6);
      out = out.slice(0, at) + out.slice(at, at + length) + out.slice(at);
    } else {
      out = out.slice(0, at) + out.slice(at).toUpperCase();
    }
  }
  return out;
}

function buildCorpus() {
  const corpus = [];
  const add = (input, base = null) => {
    if (/[\t\n\r]/.test(input) || (base !== null && /[\t\n\r]/.test(base))) return;
    corpus.push({ input, base });
  };
  for (const url of realistic) add(url);
  for (const scheme of ["http", "https", "file", "sc", "ws"]) {
    for (const host of hosts) {
      add(`${scheme}://${host}/`);
      add(`${scheme}://${host}:8080/x`);
    }
  }
  for (const host of hosts) add(`http://user:pass@${host}/p?q#f`);
  for (const base of bases) for (const relative of relatives) add(relative, base);
  for (const scheme of schemes) {
    for (const path of paths) add(`${scheme}:${path}`);
    for (const query of queries) add(`${scheme}:x${query}`);
    for (const fragment of fragments) add(`${scheme}:x${fragment}`);
  }
  for (let i = 0; i < 3000; i++) add(authorityUrl());
  const seeds = corpus.map((entry) => entry);
  for (let i = 0; i < options.mutations; i++) {
    const seed = pick(seeds);
    if (seed.base !== null && chance(0.3)) add(seed.input, mutate(seed.base));
    else add(mutate(seed.input), seed.base);
  }
  // Leading and trailing C0 controls and spaces are stripped.
  for (let i = 0; i < 500; i++) add(pick(["", " ", "\u0000", "\u001f "]) + authorityUrl() + pick(["", " ", "\u0001"]));
  return corpus;
}

function viaNode({ input, base }) {
  try {
    const url = base === null ? new URL(input) : new URL(input, base);
    return { href: url.href, origin: url.origin, protocol: url.protocol, username: url.username,
      password: url.password, host: url.host, hostname: url.hostname, port: url.port,
      pathname: url.pathname, search: url.search, hash: url.hash };
  } catch {
    return null;
  }
}

const fields = ["href", "origin", "protocol", "username", "password", "host", "hostname",
  "port", "pathname", "search", "hash"];

// Node reads lone surrogates as U+FFFD, as url-parse reads their UTF-8 stand-in.
const wellFormed = (text) => text.replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, "\ufffd");

async function viaUrlParse(corpus) {
  const child = spawn(options.urlParse, [], { stdio: ["pipe", "pipe", "inherit"] });
  const chunks = [];
  child.stdout.on("data", (chunk) => chunks.push(chunk));
  const done = new Promise((resolveDone, reject) => {
    child.on("error", reject);
    child.on("close", (code) => (code === 0 ? resolveDone() : reject(new Error(`url-parse exited with ${code}`))));
  });
  const text = corpus.map(({ input, base }) => (base === null ? input : `${input}\t${base}`)).join("\n") + "\n";
  child.stdin.end(Buffer.from(text, "utf8"));
  await done;
  return Buffer.concat(chunks).toString("utf8").split("\n").filter((line) => line.length > 0).map((line) => JSON.parse(line));
}

const corpus = buildCorpus();
const results = await viaUrlParse(corpus);
if (results.length !== corpus.length) {
  console.error(`url-parse answered ${results.length} lines for ${corpus.length} inputs`);
  process.exit(1);
}
// Known places where Node 20's URL (ada 2.9) departs from the URL Standard.
// A difference is put down to one of them only when it has exactly that shape;
// everything else counts as unexplained.
const rtlOrJoiner = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefe\u200c\u200d]|\ud802[\udc00-\udfff]|\ud803[\udc00-\ude7f]|\ud83a[\udc00-\udfff]|\ud83b[\udc00-\udeff]/u;
const isDotSegment = (segment) => /^(\.|%2e)(\.|%2e)?$/i.test(segment);
const sameExcept = (node, ours, except) =>
  fields.every((field) => except.includes(field) || node[field] === ours[field]);
const isSpecial = (protocol) => ["http:", "https:", "ws:", "wss:", "ftp:", "file:"].includes(protocol);
const knownNodeDepartures = {
  // UTS #46 CheckBidi and CheckJoiners are on in the URL Standard; Node does not apply them.
  // For a blob URL the wrapped URL fails, so its origin is opaque.
  "bidi/joiner rules not applied by Node": ({ entry, node, ours }) =>
    node !== null &&
    (ours.failure === "invalid international domain name" ||
      (ours.protocol === "blob:" && ours.origin === "null" && sameExcept(node, ours, ["origin"]))) &&
    [entry.input, entry.base ?? "", domainToUnicode(node.hostname)].some((text) => rtlOrJoiner.test(text)),
  // UTS #46 rejects an "xn--" label that is not the Punycode of a non-ASCII
  // label (it decodes to ASCII only, or encodes back differently); Node keeps it.
  "bad Punycode label kept by Node": ({ node, ours }) =>
    node !== null && ours.failure === "invalid international domain name" &&
    node.hostname.split(".").some((label) => {
      if (!label.startsWith("xn--")) return false;
      const decoded = domainToUnicode(label);
      return /^[\u0000-\u007f]*$/.test(decoded) || domainToASCII(decoded) !== label;
    }),
  // A file URL path starting "/" keeps the base's drive letter only when the
  // base's first segment is exactly one ("C:"); Node also keeps "C:x".
  "longer first segment of a file base kept as a drive letter by Node": ({ entry, node, ours }) => {
    if (node === null || ours.failure !== undefined || entry.base === null) return false;
    const first = new URL(entry.base).pathname.split("/")[1] ?? "";
    return ours.protocol === "file:" && /^[A-Za-z]:./.test(first) &&
      node.pathname.startsWith(`/${first}/`) && !ours.pathname.startsWith(`/${first}/`) &&
      sameExcept(node, ours, ["href", "pathname"]);
  },
  // A final ".." in a non-special path leaves one empty segment ("/"); Node leaves none.
  "empty path after final '..' in a non-special URL": ({ node, ours }) =>
    node !== null && ours.failure === undefined && !isSpecial(ours.protocol) &&
    node.pathname === "" && ours.pathname === "/" && sameExcept(node, ours, ["href", "pathname"]),
  // Only "#..." may be resolved against a base with an opaque path.
  "relative reference against an opaque-path base accepted by Node": ({ entry, node, ours }) =>
    node !== null && ours.failure === "relative URL with a cannot-be-a-base base" &&
    !entry.input.replace(/^[\u0000-\u0020]+/, "").startsWith("#"),
  // The relative state copies the base's query even when it is empty ("?");
  // Node drops an empty one.
  "empty query of the base dropped by Node": ({ node, ours }) => {
    if (node === null || ours.failure !== undefined || !sameExcept(node, ours, ["href"])) return false;
    const hashAt = ours.href.indexOf("#");
    const head = hashAt < 0 ? ours.href : ours.href.slice(0, hashAt);
    const tail = hashAt < 0 ? "" : ours.href.slice(hashAt);
    return ours.search === "" && head.endsWith("?") && head.slice(0, -1) + tail === node.href;
  },
  // Node keeps a segment that a following ".." removes, e.g. "a::%b/%2e%2e" or a
  // first file segment that only starts like a drive letter ("C:x/..").
  "segment before '..' kept by Node": ({ entry, node, ours }) => {
    if (node === null || ours.failure !== undefined) return false;
    if (!sameExcept(node, ours, ["href", "pathname"])) return false;
    const theirs = node.pathname.split("/");
    const kept = ours.pathname.split("/");
    const extra = [];
    let next = 0;
    for (const segment of theirs) {
      if (next < kept.length && kept[next] === segment) next++;
      else extra.push(segment);
    }
    if (next !== kept.length || extra.length === 0) return false;
    const written = `${entry.input} ${entry.base ?? ""}`;
    return extra.every((segment) => new RegExp(
      segment.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + "[/\\\\](\\.|%2e){2}([/\\\\?#]|$)", "i").test(written));
  },
  // Node stops removing dot segments after a segment such as ".b" or ".:".
  "dot segments left in the path by Node": ({ node, ours }) =>
    node !== null && ours.failure === undefined &&
    node.pathname.split("/").some(isDotSegment) && !ours.pathname.split("/").some(isDotSegment) &&
    sameExcept(node, ours, ["href", "pathname"]),
};

const unexplained = [];
const explained = Object.fromEntries(Object.keys(knownNodeDepartures).map((name) => [name, []]));
let parsedByBoth = 0;
for (let i = 0; i < corpus.length; i++) {
  const entry = { input: wellFormed(corpus[i].input), base: corpus[i].base === null ? null : wellFormed(corpus[i].base) };
  const node = viaNode(entry);
  const ours = results[i];
  if (node === null && ours.failure !== undefined) continue;
  let difference = null;
  if (node === null || ours.failure !== undefined) {
    difference = { ...entry, node: node === null ? "failure" : node.href, ours: ours.failure ?? ours.href };
  } else {
    parsedByBoth++;
    const fieldDiffs = fields.filter((field) => node[field] !== ours[field]);
    if (fieldDiffs.length > 0) {
      difference = { ...entry, fields: Object.fromEntries(fieldDiffs.map((f) => [f, { node: node[f], ours: ours[f] }])) };
    }
  }
  if (difference === null) continue;
  const known = Object.entries(knownNodeDepartures).find(([, test]) => test({ entry, node, ours }));
  (known ? explained[known[0]] : unexplained).push(difference);
}
const explainedCount = Object.values(explained).reduce((sum, list) => sum + list.length, 0);
console.log(`compared ${corpus.length} inputs (${parsedByBoth} parsed by both): ` +
  `${unexplained.length + explainedCount} differ, ${unexplained.length} unexplained`);
for (const [name, list] of Object.entries(explained)) {
  console.log(`  ${list.length} known Node departure: ${name}` + (list.length ? `, e.g. ${JSON.stringify(list[0])}` : ""));
}
for (const difference of unexplained.slice(0, options.show)) console.log(JSON.stringify(difference));
if (options.out) writeFileSync(options.out, unexplained.map((d) => JSON.stringify(d)).join("\n") + "\n");
process.exit(unexplained.length === 0 ? 0 : 1);
