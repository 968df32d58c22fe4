// The search page. The wizard answers SearchCamera_ (or SearchAnyCamera)
// with, per camera found, AddCameraList, CameraUnreachable for a camera this
// computer cannot reach and CameraDetails; SearchProgress calls while the
// search goes on, SearchLostAnswers when answers were lost, then
// CompleteSearch(). CameraFactoryPassword calls follow, one per camera, for
// those that still take their factory credentials. Everything in those
// calls comes from the cameras and is shown as plain text only. A camera
// this computer cannot reach is offered a move to its network (2_Move.html);
// one on its factory password a password of its own first (2_Password.html).
"use strict";

// The camera's flag, as the page shows it.
const FLAG_TEXT = { "1": () => _("Built in"), "0": () => _("None") };

let searching = false;
let searchedModel = "";  // empty for any model
let found = [];
let lostAnswers = 0;
let progressTimer = 0;
let progress = null;  // the latest SearchProgress, with when it came
let finishTo = "3_Finish.html?opened=0";

function showPanel(name) {
  for (const panel of ["searching", "found", "nothing"]) element(panel).hidden = panel !== name;
}

function isModelName(text) {
  return text.length > 0 && text.length <= 32 && /^[\x20-\x7e]+$/.test(text);
}

function anyModel() {
  return element("any-model").checked;
}

// ---- The search as it goes -------------------------------------------------

// Called by the wizard as the search goes: the cameras heard so far, and how
// long since the last new one, against the time without a new one after
// which the search ends; then, once it has ended, the cameras whose details
// it is reading (stage "reading").
function SearchProgress(stage, camerasFound, sinceLastMs, idleLimitMs) {
  if (!searching) return;
  progress = { stage: String(stage), found: Number(camerasFound) || 0, sinceLastMs: Number(sinceLastMs) || 0,
               idleLimitMs: Number(idleLimitMs) || 0, at: performance.now() };
  drawProgress();
}

function drawProgress() {
  const bar = element("progress");
  if (!progress) {
    if (!bar.classList.contains("waiting")) bar.classList.add("waiting");
    bar.removeAttribute("aria-valuenow");
    return;
  }
  // A class is set only when it changes: setting it at all is a change to
  // whoever watches the page.
  if (bar.classList.contains("waiting")) bar.classList.remove("waiting");
  if (progress.stage === "reading") {
    setBar(bar, 1);
    setNote(n_("The search has ended: reading the details of {n} camera…",
               "The search has ended: reading the details of {n} cameras…", progress.found));
    return;
  }
  // Between two calls the silence goes on growing.
  const silence = progress.sinceLastMs + (performance.now() - progress.at);
  const share = progress.idleLimitMs > 0 ? Math.min(silence / progress.idleLimitMs, 1) : 1;
  setBar(bar, share);
  setNote(n_("{n} camera so far. The search ends {seconds} seconds after the last new one.",
             "{n} cameras so far. The search ends {seconds} seconds after the last new one.",
             progress.found, { seconds: Math.round(progress.idleLimitMs / 1000) }));
}

// The note is in a live region: said again only when it says something new.
function setNote(text) {
  const note = element("searching-note");
  if (note.textContent !== text) note.textContent = text;
}

function setBar(bar, share) {
  bar.firstElementChild.style.width = Math.round(share * 100) + "%";
  bar.setAttribute("aria-valuenow", String(Math.round(share * 100)));
}

// Called by the wizard when answers were lost: the list may lack cameras.
function SearchLostAnswers(lost) {
  if (searching) lostAnswers = Number(lost) || 0;
}

function startSearch() {
  if (searching) return;
  const any = anyModel();
  const model = element("model").value.trim();
  if (!any && !isModelName(model)) {
    showFieldError("model-error", _("Enter the camera's model, as printed on its label."), ["model"]);
    element("model").focus();
    return;
  }
  showFieldError("model-error", "", ["model"]);
  searching = true;
  searchedModel = any ? "" : model;
  found = [];
  lostAnswers = 0;
  progress = null;
  element("search").disabled = true;
  element("retry").disabled = true;
  element("search-again").disabled = true;
  element("lost").hidden = true;
  element("list-head").hidden = true;
  element("list-tools").hidden = true;
  element("searching-text").textContent = any ? _("Looking for cameras of any model on your network…")
                                              : _("Looking for {model} cameras on your network…", { model });
  element("searching-note").textContent = _("Cameras on your network answer within a few seconds.");
  drawProgress();
  progressTimer = setInterval(() => { if (progress && progress.stage !== "reading") drawProgress(); }, 100);
  showPanel("searching");
  if (any) wizard.call("SearchAnyCamera");
  else wizard.call("SearchCamera_", model);
}

// ---- The list --------------------------------------------------------------

// The move page for the camera, which comes back here with the model.
function movePage(camera) {
  const query = new URLSearchParams({ mac: camera.mac, name: camera.name, ip: camera.ip, model: searchedModel,
                                      reason: camera.reason });
  return "2_Move.html?" + query.toString();
}

// The page that gives a camera on its factory password one of its own, and
// then goes on to what the user chose: its web page, or its move.
function passwordPage(camera, then) {
  const query = new URLSearchParams({ mac: camera.mac, name: camera.name, ip: camera.ip, port: camera.port,
                                      reason: camera.reason || "", model: searchedModel, dhcp: camera.dhcp,
                                      then: then });
  return "2_Password.html?" + query.toString();
}

function finishPage(camera) {
  return "3_Finish.html?" + new URLSearchParams({ opened: "1", mac: camera.mac, ip: camera.ip, dhcp: camera.dhcp });
}

function cameraName(camera) {
  return camera.name || _("Unnamed camera");
}

function cameraRow(camera) {
  const row = element("camera-row").content.firstElementChild.cloneNode(true);
  row.dataset.mac = camera.mac;
  const name = row.querySelector(".name");
  name.textContent = cameraName(camera);
  // A long name is cut at the row's end; all of it shows on hovering.
  name.title = name.textContent;
  row.querySelector(".model").textContent = camera.model;
  row.querySelector(".ip").textContent = camera.ip;
  row.querySelector(".port").textContent = camera.port;
  row.querySelector(".mac").textContent = macText(camera.mac);
  const flag = FLAG_TEXT[camera.flag];
  row.querySelector(".flag").textContent = flag ? flag() : camera.flag;
  const open = row.querySelector(".open");
  if (camera.reason) {
    const reason = row.querySelector(".reason");
    reason.textContent = reasonText(camera.reason, camera.ip);
    reason.hidden = false;
    open.textContent = _("Move to my network");
    open.setAttribute("aria-label", _("Move {name} to this computer's network", { name: cameraName(camera) }));
  } else if (webPageOf(camera.ip, camera.port)) {
    open.setAttribute("aria-label", _("Open the web page of {name}", { name: cameraName(camera) }));
  } else {
    open.disabled = true;
    open.title = _("This camera did not report a usable address.");
  }
  open.addEventListener("click", () => act(camera));
  return row;
}

function rowOf(camera) {
  return [...element("camera-list").children].find((row) => row.dataset.mac === camera.mac);
}

// What the camera's button does; for a camera whose web page would open and
// whose password has not been checked yet, once it has.
function act(camera) {
  const row = rowOf(camera);
  // A camera's move asks for its credentials, and finds the factory ones
  // out then.
  if (!camera.checked && !camera.reason) {
    camera.waiting = true;
    row.querySelector(".checking").hidden = false;
    return;
  }
  if (camera.reason) {
    location.href = camera.factory ? passwordPage(camera, "move") : movePage(camera);
    return;
  }
  if (camera.factory) {
    location.href = passwordPage(camera, "open");
    return;
  }
  wizard.openInBrowser(webPageOf(camera.ip, camera.port));
  row.querySelector(".opened").hidden = false;
  finishTo = finishPage(camera);
  element("finish").classList.add("primary");
  element("finish").focus();
}

// 192.0.2.9 before 192.0.2.10.
function addressKey(ip) {
  return isAddress(ip) ? ip.split(".").reduce((key, octet) => key * 256 + Number(octet), 0) : Infinity;
}

const collator = new Intl.Collator(TEXTS.language, { numeric: true, sensitivity: "base" });

const ORDERS = {
  // The cameras to move first, each group in the order they answered.
  move: (a, b) => Number(!a.reason) - Number(!b.reason) || a.order - b.order,
  name: (a, b) => collator.compare(cameraName(a), cameraName(b)) || a.order - b.order,
  address: (a, b) => addressKey(a.ip) - addressKey(b.ip) || a.order - b.order,
};

function matches(camera, filter) {
  if (!filter) return true;
  const wanted = filter.toLocaleLowerCase();
  return [camera.name, camera.ip, camera.mac, macText(camera.mac), camera.model]
    .some((text) => text.toLocaleLowerCase().includes(wanted));
}

// The list as the sort and the filter have it, with its count and the line
// that leads to the cameras to move.
function drawList() {
  const filter = element("filter").value.trim();
  const shown = found.filter((camera) => matches(camera, filter)).sort(ORDERS[element("sort").value]);
  const rows = new Map([...element("camera-list").children].map((row) => [row.dataset.mac, row]));
  element("camera-list").replaceChildren(...shown.map((camera) => rows.get(camera.mac) || cameraRow(camera)));
  element("found-title").textContent = shown.length === found.length
    ? n_("{n} camera found", "{n} cameras found", found.length)
    : n_("{shown} of {n} camera shown", "{shown} of {n} cameras shown", found.length, { shown: shown.length });
  const noneMatch = element("none-match");
  noneMatch.hidden = shown.length > 0;
  noneMatch.textContent = _("No camera matches “{filter}”.", { filter });
  const toMove = found.filter((camera) => camera.reason).length;
  const line = element("to-move");
  line.hidden = toMove === 0;
  line.textContent = n_("{n} camera needs to be moved to your network", "{n} cameras need to be moved to your network",
                        toMove);
}

// The line's jump: to the first camera to move, whatever the filter hides.
function toCamerasToMove() {
  element("filter").value = "";
  element("sort").value = "move";
  drawList();
  const first = element("camera-list").querySelector("li.camera .reason:not([hidden])");
  if (!first) return;
  const row = first.closest("li.camera");
  row.scrollIntoView({ block: "nearest" });
  row.querySelector(".open").focus();
}

// ---- The wizard's calls ------------------------------------------------------

// Called by the wizard, once per camera found.
function AddCameraList(name, mac, ip, port, flag) {
  if (!searching) return;
  found.push({ name: String(name), mac: String(mac), ip: String(ip), port: String(port), flag: String(flag),
               model: searchedModel, dhcp: "0", reason: "", order: found.length,
               // Until CameraFactoryPassword says.
               checked: false, factory: false, waiting: false });
}

function foundCamera(mac) {
  return found.find((c) => c.mac === String(mac));
}

// Called by the wizard after AddCameraList for a camera this computer
// cannot reach, with the reason.
function CameraUnreachable(mac, reason) {
  const camera = searching && foundCamera(mac);
  if (camera) camera.reason = String(reason);
}

// Called by the wizard for each camera found: its model, and whether it
// takes its address from a DHCP server ("1").
function CameraDetails(mac, model, dhcp) {
  const camera = searching && foundCamera(mac);
  if (!camera) return;
  camera.model = String(model);
  camera.dhcp = String(dhcp) === "1" ? "1" : "0";
}

// Called by the wizard once it knows whether a listed camera still takes
// its factory credentials ("1").
function CameraFactoryPassword(mac, factory) {
  const camera = !searching && foundCamera(mac);
  if (!camera || camera.checked) return;
  camera.checked = true;
  camera.factory = String(factory) === "1";
  const row = rowOf(camera);
  if (!row) return;
  row.querySelector(".factory").hidden = !camera.factory;
  row.querySelector(".checking").hidden = true;
  if (camera.waiting) act(camera);
}

// Called by the wizard when the search is over, found or not.
function CompleteSearch() {
  if (!searching) return;
  searching = false;
  clearInterval(progressTimer);
  element("search").disabled = false;
  element("retry").disabled = false;
  element("search-again").disabled = false;
  element("lost").hidden = lostAnswers === 0;

  if (found.length === 0) {
    element("nothing-title").textContent = searchedModel ? _("No {model} camera found", { model: searchedModel })
                                                         : _("No camera found");
    showPanel("nothing");
    element(lostAnswers ? "search-again" : "retry").focus();
    return;
  }
  element("camera-list").replaceChildren();
  element("list-head").hidden = false;
  element("list-tools").hidden = false;
  drawList();
  showPanel("found");
  if (lostAnswers) {
    element("search-again").focus();
    return;
  }
  const firstOpen = element("camera-list").querySelector(".open:not(:disabled)");
  if (firstOpen) firstOpen.focus();
}

// Back from a move during the camera's restart: where it comes back.
function showRestarting(query) {
  const name = query.get("restarting");
  if (!name) return;
  const at = query.get("at") || "";
  element("restarting-title").replaceChildren(
    sentence(_("{name} is restarting with its new settings"), { name }));
  element("restarting-text").replaceChildren(isAddress(at)
    ? sentence(_("It comes back at {address}: search again in a moment to find it there."), { address: at })
    : sentence(_("It comes back with an address from your network's DHCP server: search again in a moment to " +
                 "find it there."), {}));
  element("restarting").hidden = false;
}

document.addEventListener("DOMContentLoaded", () => {
  // What scrolls into view (a row the focus moves to) does so below the
  // search and the count, which stay on top of the list.
  const listTop = document.querySelector(".list-top");
  new ResizeObserver(() => {
    document.querySelector(".content").style.scrollPaddingTop = listTop.offsetHeight + "px";
  }).observe(listTop);
  // Back from another page, the model searched for last.
  const query = new URLSearchParams(location.search);
  const model = query.get("model");
  if (query.has("model") && model === "") element("any-model").checked = true;
  element("model").value = model && isModelName(model) ? model : CAMERA_MODELS[0];
  element("model").disabled = anyModel();
  element("model").select();
  showRestarting(query);
  element("any-model").addEventListener("change", () => {
    element("model").disabled = anyModel();
    showFieldError("model-error", "", ["model"]);
  });
  element("search-form").addEventListener("submit", (event) => {
    event.preventDefault();
    startSearch();
  });
  element("retry").addEventListener("click", startSearch);
  element("search-again").addEventListener("click", startSearch);
  element("filter").addEventListener("input", drawList);
  element("sort").addEventListener("change", drawList);
  element("to-move").addEventListener("click", toCamerasToMove);
  element("finish").addEventListener("click", () => { location.href = finishTo; });
});
