// What the wizard's pages share: the way to the application (FinderObj) and
// the buttons found on every page.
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

// data-go="PAGE" goes to that page; data-action="close" or "about" does that.
document.addEventListener("DOMContentLoaded", () => {
  for (const button of document.querySelectorAll("[data-go]"))
    button.addEventListener("click", () => { location.href = button.dataset.go; });
  for (const button of document.querySelectorAll("[data-action='close']"))
    button.addEventListener("click", () => wizard.close());
  for (const button of document.querySelectorAll("[data-action='about']"))
    button.addEventListener("click", () => wizard.about());
});
