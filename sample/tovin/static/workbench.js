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

async function takeTarget() {
  const { ok, value } = await run("notification_take_target");
  if (ok) $("target").textContent = value === null ? "无" : JSON.stringify(value);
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
  $("take-target").addEventListener("click", takeTarget);
  $("post-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const form = new FormData(event.target);
    const tag = form.get("tag");
    run("notification_post", {
      tag,
      title: form.get("title"),
      body: form.get("body"),
      target: { tag, sentAt: Date.now() },
    });
  });
  window.addEventListener("tovin-notification-open", () => {
    report({ kind: "event", name: "tovin-notification-open" });
    log("用户点击了通知");
    takeTarget();
  });
  refreshStatus();
  followTestPlans();
}

// End-to-end tests drive the page through the gateway's report list: an entry
// { kind: "plan", id, steps } posted there is carried out once, step by step.
// A step is { command, args } (reported like a click would be) or
// { navigate: address }. The page looks for plans for two minutes after load.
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
