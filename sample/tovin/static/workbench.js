// The workbench's notification panel. It talks to the desktop shell only
// through window.tovinDesktopNotifications, which the shell injects into pages
// of the gateway's own origin, and tells the gateway what it saw through
// /__test__/report so tests can read the page's own view.
"use strict";

const STATUS_TEXT = {
  default: "尚未决定",
  denied: "已拒绝",
  quiet: "静默",
  granted: "已允许",
};

const desktop = window.tovinDesktopNotifications;
const $ = (id) => document.getElementById(id);

// Resolves once the gateway has the entry; keepalive lets it outlive a navigation.
function report(entry) {
  return fetch("/__test__/report", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(entry),
    keepalive: true,
  }).catch(() => {});
}

function log(text, isError) {
  const item = document.createElement("li");
  item.textContent = text;
  if (isError) item.className = "error";
  $("log").prepend(item);
}

// Runs one command; resolves with { ok, value } and never rejects.
async function run(command, args) {
  let outcome;
  try {
    outcome = { ok: true, value: await desktop.invoke(command, args || {}) };
  } catch (error) {
    outcome = { ok: false, value: error };
  }
  const shown = typeof outcome.value === "string" ? outcome.value : JSON.stringify(outcome.value);
  log(`${command}：${outcome.ok ? "成功" : "失败"} ${shown ?? ""}`, !outcome.ok);
  await report({ kind: "command", command, args: args || {}, ok: outcome.ok, value: outcome.value ?? null });
  return outcome;
}

async function refreshStatus() {
  const { ok, value } = await run("notification_status");
  $("status").textContent = ok ? STATUS_TEXT[value] || String(value) : "无法读取";
}

// Fetches the target of the last clicked notification. A found target is shown
// in full; an empty answer leaves the last one on screen. Resolves with the
// target, or null when there was none.
async function takeTarget() {
  const { ok, value } = await run("notification_take_target");
  if (!ok || value === null) return null;
  $("target").textContent = JSON.stringify(value, null, 2);
  $("target-time").textContent = `取回于 ${new Date().toLocaleTimeString("zh-CN", { hour12: false })}`;
  return value;
}

// A click on one of our notifications: the shell has brought the window
// forward and left the target for us to take.
async function notificationOpened() {
  await report({
    kind: "event",
    name: "tovin-notification-open",
    at: Date.now(),
    visibility: document.visibilityState,
    focused: document.hasFocus(),
  });
  const target = await takeTarget();
  log(target === null ? "用户点击了通知，目标已被取走" : `用户点击了通知，目标：${JSON.stringify(target)}`);
}

function start() {
  report({
    kind: "load",
    origin: location.origin,
    hasBridge: Boolean(desktop),
    preferences: desktop ? desktop.preferences : null,
  });
  if (!desktop) {
    $("bridge").textContent = "未在 Tovin 桌面应用中运行，桌面通知不可用。";
    for (const control of document.querySelectorAll("button, input")) control.disabled = true;
    return;
  }
  $("bridge").textContent = "已连接 Tovin 桌面通知。";

  for (const box of document.querySelectorAll("[data-preference]")) {
    const name = box.dataset.preference;
    box.checked = Boolean(desktop.preferences[name]);
    box.addEventListener("change", () => {
      run("notification_set_preference", { name, value: box.checked });
    });
  }
  $("check-status").addEventListener("click", refreshStatus);
  $("request-permission").addEventListener("click", async () => {
    await run("notification_request");
    await refreshStatus();
  });
  $("take-target").addEventListener("click", async () => {
    if ((await takeTarget()) === null) log("没有待取回的通知目标");
  });
  let posted = 0;
  $("post-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const form = new FormData(event.target);
    posted += 1;
    run("notification_post", {
      tag: form.get("tag"),
      title: form.get("title"),
      body: form.get("body"),
      target: { kind: "sample", id: posted, at: new Date().toISOString() },
    });
  });
  window.addEventListener("tovin-notification-open", notificationOpened);
  refreshStatus();
  followTestPlans();
}

// End-to-end tests drive the page through the gateway's report list: an entry
// { kind: "plan", id, steps } posted there is carried out once, step by step.
// A step is { command, args } (reported like a click would be),
// { click: element id } (a press on one of the page's own buttons, not waited
// for) or { navigate: address }. The page looks for plans for two minutes
// after load.
async function followTestPlans() {
  const seen = new Set();
  const until = Date.now() + 120000;
  while (Date.now() < until) {
    try {
      const entries = await (await fetch("/__test__/reports", { cache: "no-store" })).json();
      for (const plan of entries) {
        if (plan.kind !== "plan" || seen.has(plan.id)) continue;
        seen.add(plan.id);
        for (const step of plan.steps) {
          if (step.navigate) {
            location.href = step.navigate;
            return;
          }
          if (step.click) {
            $(step.click).click();
            continue;
          }
          await run(step.command, step.args);
        }
        report({ kind: "plan-done", id: plan.id });
      }
    } catch (error) {
      // The gateway may be going away; try again on the next round.
    }
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

start();
