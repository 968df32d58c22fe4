// What the wizard's pages share: the way to the application (FinderObj),
// the user's language, the buttons found on every page, and how a camera's
// address reads.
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

// ---- The user's language ---------------------------------------------------

// The pages' texts in the user's language (locale/texts.js, written from the
// wizard's message catalogs); English, the texts as written here and in the
// pages, when there is none.
const TEXTS = typeof PAGE_TEXTS === "object" ? PAGE_TEXTS
                                             : { language: "en", plural: (n) => Number(n != 1), messages: {} };

function translationOf(text) {
  return Object.prototype.hasOwnProperty.call(TEXTS.messages, text) ? TEXTS.messages[text] : undefined;
}

// {name} in `text` replaced by values.name; the values are never read for
// names of their own.
function fill(text, values) {
  if (!values) return text;
  return text.replace(/\{(\w+)\}/g,
                      (whole, name) => Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole);
}

// A text in the user's language.
function _(text, values) {
  const translated = translationOf(text);
  return fill(typeof translated === "string" ? translated : text, values);
}

// The same for a text about a number, n, which {n} stands for.
function n_(singular, plural, n, values) {
  const forms = translationOf(singular);
  const text = Array.isArray(forms) ? forms[Math.min(TEXTS.plural(n), forms.length - 1)]
                                    : n === 1 ? singular : plural;
  return fill(text, Object.assign({ n: n }, values));
}

// A sentence with values in it, for an element: each value in a <bdi> of
// its own, so that a name in another script (Hebrew, Arabic) reads as it
// should whatever stands beside it, and the sentence around it too.
function sentence(text, values) {
  const fragment = document.createDocumentFragment();
  let at = 0;
  text.replace(/\{(\w+)\}/g, (whole, name, offset) => {
    if (!Object.prototype.hasOwnProperty.call(values, name)) return whole;
    fragment.append(text.slice(at, offset));
    const value = document.createElement("bdi");
    value.textContent = String(values[name]);
    fragment.append(value);
    at = offset + whole.length;
    return whole;
  });
  fragment.append(text.slice(at));
  return fragment;
}

// Puts a page written in English into the user's language: every text
// (blanks around it kept) and every text a person sees or hears in an
// attribute, except inside translate="no". po/catalog.py finds them by the
// same rules when it lists them for the translators.
const TEXT_ATTRIBUTES = ["alt", "title", "aria-label", "placeholder"];

function pageText(data) {
  const text = data.replace(/\s+/g, " ").trim();
  return /\p{L}/u.test(text) ? text : null;
}

function translatePage(root) {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
    acceptNode: (node) => node.nodeType === Node.ELEMENT_NODE &&
        (node.getAttribute("translate") === "no" || node.tagName === "SCRIPT" || node.tagName === "STYLE")
      ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT,
  });
  for (let node = walker.currentNode; node; node = walker.nextNode()) {
    if (node.nodeType === Node.TEXT_NODE) {
      const text = pageText(node.data);
      const translated = text && translationOf(text);
      if (typeof translated === "string") {
        const [, before, after] = node.data.match(/^(\s*)[\s\S]*?(\s*)$/);
        node.data = before + translated + after;
      }
      continue;
    }
    if (node === root && node.nodeType !== Node.ELEMENT_NODE) continue;
    for (const name of TEXT_ATTRIBUTES) {
      const text = node.hasAttribute && node.hasAttribute(name) ? pageText(node.getAttribute(name)) : null;
      const translated = text && translationOf(text);
      if (typeof translated === "string") node.setAttribute(name, translated);
    }
    if (node.tagName === "TEMPLATE") translatePage(node.content);
  }
}

// ---- Cameras and addresses -------------------------------------------------

// Why a camera cannot be reached, as the wizard names the reason.
const REASON_TEXT = {
  "other-network": (ip) => _("on another network: {address}", { address: ip }),
  "no-address": () => _("has no address yet"),
  "unusable": (ip) => _("has an address no computer can reach: {address}", { address: ip }),
  "host-address": (ip) => _("has this computer's own address: {address}", { address: ip }),
  "shared-with-camera": (ip) => _("shares its address with another camera: {address}", { address: ip }),
};

function reasonText(reason, ip) {
  const text = REASON_TEXT[reason];
  return text ? text(ip) : _("cannot be reached from this computer");
}

// The same as a sentence about the camera called `name`, for an element.
const REASON_SENTENCE = {
  "other-network": () => _("{name} is on another network: {address}."),
  "no-address": () => _("{name} has no address yet."),
  "unusable": () => _("{name} has an address no computer can reach: {address}."),
  "host-address": () => _("{name} has this computer's own address: {address}."),
  "shared-with-camera": () => _("{name} shares its address with another camera: {address}."),
};

function reasonSentence(name, reason, ip) {
  const text = REASON_SENTENCE[reason];
  return sentence(text ? text() : _("{name} cannot be reached from this computer."), { name: name, address: ip });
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

// 001122AABBCC as 00:11:22:AA:BB:CC.
function macText(mac) {
  return /^[0-9A-F]{12}$/.test(mac) ? mac.match(/../g).join(":") : mac;
}

function element(id) {
  return document.getElementById(id);
}

// Shows an error under the field it is about, where a screen reader hears
// it at once and again on coming back to the field; none clears it.
function showFieldError(errorId, message, fieldIds, badFieldId) {
  const error = element(errorId);
  error.textContent = message || "";
  error.hidden = !message;
  for (const id of fieldIds) {
    const field = element(id);
    if (message && (!badFieldId || id === badFieldId)) field.setAttribute("aria-invalid", "true");
    else field.removeAttribute("aria-invalid");
  }
}

// data-go="PAGE" goes to that page; data-action="close" or "about" does that.
document.addEventListener("DOMContentLoaded", () => {
  document.documentElement.lang = TEXTS.language;
  translatePage(document.documentElement);
  for (const button of document.querySelectorAll("[data-go]"))
    button.addEventListener("click", () => { location.href = button.dataset.go; });
  for (const button of document.querySelectorAll("[data-action='close']"))
    button.addEventListener("click", () => wizard.close());
  for (const button of document.querySelectorAll("[data-action='about']"))
    button.addEventListener("click", () => wizard.about());
});
