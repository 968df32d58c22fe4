// What the wizard's pages share: the way to the application (FinderObj),
// the buttons found on every page, and how a camera's address reads.
"use strict";

// The camera models this wizard sets up, as the cameras name themselves.
// The first is the one it looks for unless the user types another.
const CAMERA_MODELS = ["QV-100", "QV-200"];

const wizard = {
  // FinderObj exists only inside the wizard. Opened in a browser, to look
  // at a page while working on it, the buttons that need it do nothing.
  call(method, ...args) {
    if (window.FinderObj) window.FinderObj[method](...args);
  },
  close() {
    this.call("CloseWizard");
  },
  about() {
    this.call("orderFrontStandardAboutPanel_", null);
  },
  openInBrowser(url) {
    this.call("OpenBrowser_", url);
  },
};

// Why a camera cannot be reached, as the wizard names the reason.
const REASON_TEXT = {
  "other-network": (ip) => "on another network: " + ip,
  "no-address": () => "has no address yet",
  "unusable": (ip) => "has an address no computer can reach: " + ip,
  "host-address": (ip) => "has this computer's own address: " + ip,
  "shared-with-camera": (ip) => "shares its address with another camera: " + ip,
};

function reasonText(reason, ip) {
  const text = REASON_TEXT[reason];
  return text ? text(ip) : "cannot be reached from this computer";
}

// The same as a sentence about `subject`: "Porch is on another network: ...".
function reasonSentence(subject, reason, ip) {
  return subject + (reason === "other-network" ? " is " : " ") + reasonText(reason, ip) + ".";
}

// The camera's web page, or null when the camera's address or port is not usable.
function webPageOf(ip, port) {
  const portNumber = /^\d{1,5}$/.test(port) ? Number(port) : 0;
  if (!isAddress(ip) || portNumber < 1 || portNumber > 65535) return null;
  return "http://" + ip + (portNumber === 80 ? "" : ":" + portNumber) + "/";
}

// Dotted IPv4 text: four numbers from 0 to 255.
function isAddress(text) {
  const octets = text.split(".");
  return octets.length === 4 && octets.every((o) => /^(0|[1-9]\d{0,2})$/.test(o) && Number(o) <= 255);
}

function element(id) {
  return document.getElementById(id);
}

// data-go="PAGE" goes to that page; data-action="close" or "about" does that.
document.addEventListener("DOMContentLoaded", () => {
  for (const button of document.querySelectorAll("[data-go]"))
    button.addEventListener("click", () => { location.href = button.dataset.go; });
  for (const button of document.querySelectorAll("[data-action='close']"))
    button.addEventListener("click", () => wizard.close());
  for (const button of document.querySelectorAll("[data-action='about']"))
    button.addEventListener("click", () => wizard.about());
});
