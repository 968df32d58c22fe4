// Test pages report to the test by asking the wizard to open a URL in the
// browser; the test's stand-in browser writes the URL down:
// http://report.invalid/KIND?JSON
"use strict";

function report(kind, value) {
  FinderObj.OpenBrowser_("http://report.invalid/" + kind + "?" + encodeURIComponent(JSON.stringify(value)));
}

// What script in this frame sees of the bridge.
function describeFinderObj(frame) {
  const seen = { frame: frame, type: typeof FinderObj, webkit: typeof window.webkit };
  if (typeof FinderObj === "object") {
    seen.names = Object.getOwnPropertyNames(FinderObj).sort();
    seen.types = seen.names.map((name) => typeof FinderObj[name]);
    seen.frozen = Object.isFrozen(FinderObj);
  }
  return seen;
}

// The page functions the wizard calls, recording what it passes.
const delivered = [];
let searchStarted = 0;

function startSearch(model) {
  searchStarted = performance.now();
  FinderObj.SearchCamera_(model);
}

function AddCameraList() {
  delivered.push(["AddCameraList", ...arguments]);
}

function CameraUnreachable() {
  delivered.push(["CameraUnreachable", ...arguments]);
}

function CompleteSearch() {
  delivered.push(["CompleteSearch", ...arguments]);
  report("search", { delivered: delivered, ms: Math.round(performance.now() - searchStarted) });
}
