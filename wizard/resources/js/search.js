// The search page. The wizard answers SearchCamera_ with one AddCameraList
// call per camera of the model, then CompleteSearch(); everything in those
// calls comes from the cameras and is shown as plain text only.
"use strict";

// About how long the wizard's search takes, for the progress bar.
const SEARCH_SECONDS = 4;
// The camera's flag, as the page shows it.
const FLAG_TEXT = { "1": "Built in", "0": "None" };

let searching = false;
let searchedModel = "";
let found = [];
let progressTimer = 0;

function element(id) {
  return document.getElementById(id);
}

function showPanel(name) {
  for (const panel of ["searching", "found", "nothing"]) element(panel).hidden = panel !== name;
}

function isModelName(text) {
  return text.length > 0 && text.length <= 32 && /^[\x20-\x7e]+$/.test(text);
}

// 001122AABBCC as 00:11:22:AA:BB:CC.
function macText(mac) {
  return /^[0-9A-F]{12}$/.test(mac) ? mac.match(/../g).join(":") : mac;
}

// The camera's web page, or null when the camera's address or port is not usable.
function webPageOf(ip, port) {
  const octets = ip.split(".");
  const isAddress = octets.length === 4 && octets.every((o) => /^\d{1,3}$/.test(o) && Number(o) <= 255);
  const portNumber = /^\d{1,5}$/.test(port) ? Number(port) : 0;
  if (!isAddress || portNumber < 1 || portNumber > 65535) return null;
  return "http://" + ip + (portNumber === 80 ? "" : ":" + portNumber) + "/";
}

function setProgress(startedAt) {
  const bar = element("progress");
  const elapsed = (performance.now() - startedAt) / 1000;
  const share = Math.min(elapsed / SEARCH_SECONDS, 1);
  bar.firstElementChild.style.width = Math.round(share * 100) + "%";
  bar.setAttribute("aria-valuenow", String(Math.round(share * 100)));
  // Past the usual time: still waiting, no longer counting.
  bar.classList.toggle("waiting", elapsed > SEARCH_SECONDS + 0.3);
}

function startSearch() {
  if (searching) return;
  const model = element("model").value.trim();
  element("model-error").hidden = isModelName(model);
  if (!isModelName(model)) {
    element("model").focus();
    return;
  }
  searching = true;
  searchedModel = model;
  found = [];
  element("search").disabled = true;
  element("retry").disabled = true;
  element("searching-text").textContent = "Looking for " + model + " cameras on your network…";
  const startedAt = performance.now();
  setProgress(startedAt);
  progressTimer = setInterval(() => setProgress(startedAt), 100);
  showPanel("searching");
  wizard.call("SearchCamera_", model);
}

function cameraRow(camera) {
  const row = element("camera-row").content.firstElementChild.cloneNode(true);
  row.querySelector(".name").textContent = camera.name || "Unnamed camera";
  row.querySelector(".ip").textContent = camera.ip;
  row.querySelector(".port").textContent = camera.port;
  row.querySelector(".mac").textContent = macText(camera.mac);
  row.querySelector(".flag").textContent = FLAG_TEXT[camera.flag] || camera.flag;
  const open = row.querySelector(".open");
  const page = webPageOf(camera.ip, camera.port);
  if (page) {
    open.setAttribute("aria-label", "Open the web page of " + (camera.name || "the camera"));
    open.addEventListener("click", () => {
      wizard.openInBrowser(page);
      row.querySelector(".opened").hidden = false;
      element("finish").classList.add("primary");
      element("finish").focus();
    });
  } else {
    open.disabled = true;
    open.title = "This camera did not report a usable address.";
  }
  return row;
}

// Called by the wizard, once per camera found.
function AddCameraList(name, mac, ip, port, flag) {
  if (!searching) return;
  found.push({ name: String(name), mac: String(mac), ip: String(ip), port: String(port), flag: String(flag) });
}

// Called by the wizard when the search is over, found or not.
function CompleteSearch() {
  if (!searching) return;
  searching = false;
  clearInterval(progressTimer);
  element("search").disabled = false;
  element("retry").disabled = false;

  if (found.length === 0) {
    element("nothing-title").textContent = "No " + searchedModel + " camera found";
    showPanel("nothing");
    element("retry").focus();
    return;
  }
  element("found-title").textContent =
    found.length === 1 ? "1 camera found" : found.length + " cameras found";
  element("camera-list").replaceChildren(...found.map(cameraRow));
  showPanel("found");
  const firstOpen = element("camera-list").querySelector(".open:not(:disabled)");
  if (firstOpen) firstOpen.focus();
}

document.addEventListener("DOMContentLoaded", () => {
  element("model").value = CAMERA_MODELS[0];
  element("model").select();
  element("search-form").addEventListener("submit", (event) => {
    event.preventDefault();
    startSearch();
  });
  element("retry").addEventListener("click", startSearch);
});
