// The search page. The wizard answers SearchCamera_ with one AddCameraList
// call per camera of the model, followed by CameraUnreachable for a camera
// this computer cannot reach, then CompleteSearch(); everything in those
// calls comes from the cameras and is shown as plain text only. A camera
// this computer cannot reach is offered a move to its network instead of
// its web page (2_Move.html).
"use strict";

// About how long the wizard's search takes, for the progress bar.
const SEARCH_SECONDS = 4;
// The camera's flag, as the page shows it.
const FLAG_TEXT = { "1": "Built in", "0": "None" };

let searching = false;
let searchedModel = "";
let found = [];
let progressTimer = 0;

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

// The move page for the camera, which comes back here with the model.
function movePage(camera) {
  const query = new URLSearchParams({ mac: camera.mac, name: camera.name, ip: camera.ip, model: searchedModel,
                                      reason: camera.reason });
  return "2_Move.html?" + query.toString();
}

function cameraRow(camera) {
  const row = element("camera-row").content.firstElementChild.cloneNode(true);
  const name = row.querySelector(".name");
  name.textContent = camera.name || "Unnamed camera";
  // A long name is cut at the row's end; all of it shows on hovering.
  name.title = name.textContent;
  row.querySelector(".ip").textContent = camera.ip;
  row.querySelector(".port").textContent = camera.port;
  row.querySelector(".mac").textContent = macText(camera.mac);
  row.querySelector(".flag").textContent = FLAG_TEXT[camera.flag] || camera.flag;
  const open = row.querySelector(".open");
  const page = webPageOf(camera.ip, camera.port);
  if (camera.reason) {
    const reason = row.querySelector(".reason");
    reason.textContent = reasonText(camera.reason, camera.ip);
    reason.hidden = false;
    open.textContent = "Move to my network";
    open.setAttribute("aria-label", "Move " + (camera.name || "the camera") + " to this computer's network");
    open.addEventListener("click", () => { location.href = movePage(camera); });
  } else if (page) {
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

// Called by the wizard after AddCameraList for a camera this computer
// cannot reach, with the reason.
function CameraUnreachable(mac, reason) {
  if (!searching) return;
  const camera = found.find((c) => c.mac === String(mac));
  if (camera) camera.reason = String(reason);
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
  // Back from the move page, the model searched for last.
  const model = new URLSearchParams(location.search).get("model");
  element("model").value = model && isModelName(model) ? model : CAMERA_MODELS[0];
  element("model").select();
  element("search-form").addEventListener("submit", (event) => {
    event.preventDefault();
    startSearch();
  });
  element("retry").addEventListener("click", startSearch);
});
