// Added to the wizard's own pages by the tests: reports what the screen
// shows (report "screen") each time it settles after a change, so that a
// test can wait for a screen and check it. Only what a person sees: the
// page, the visible headings, texts and buttons, the fields (a password
// only as filled or not), the camera rows, and where the focus is: whether
// the page has it, on which control (a button's text, a field's id), and
// whether it is shown.
"use strict";

(() => {
  const visible = (node) => node.getClientRects().length > 0 && getComputedStyle(node).visibility !== "hidden";
  const text = (node) => node.textContent.replace(/\s+/g, " ").trim();
  const all = (selector) => [...document.querySelectorAll(selector)].filter(visible);

  function focus() {
    const on = document.activeElement;
    const control = on && on !== document.body && on !== document.documentElement;
    return {
      page: document.hasFocus(),
      on: !control ? "" : on.matches("input, select") ? "#" + on.id : text(on),
      shown: control && on.matches(":focus-visible"),
    };
  }

  function screen() {
    return {
      focus: focus(),
      page: location.pathname.replace(/^.*\//, ""),
      query: location.search,
      headings: all("h1, h2").map(text),
      texts: all(".lead, .status, .status-note, .error, .hint, .opened, section p, .nothing li").map(text),
      buttons: all("button, a.button").map((b) => ({
        text: text(b),
        focused: document.activeElement === b,
        primary: b.classList.contains("primary"),
        disabled: b.disabled === true,
      })),
      fields: all("input").map((i) => ({
        id: i.id,
        value: i.type === "password" ? (i.value ? "(filled)" : "") : i.type === "radio" ? i.checked : i.value,
        focused: document.activeElement === i,
        disabled: i.disabled,
      })),
      cameras: all("li.camera").map((row) => ({
        name: text(row.querySelector(".name")),
        title: row.querySelector(".name").title,
        ip: text(row.querySelector(".ip")),
        reason: visible(row.querySelector(".reason")) ? text(row.querySelector(".reason")) : "",
        factory: visible(row.querySelector(".factory")),
        action: text(row.querySelector(".open")),
      })),
    };
  }

  let timer = 0;
  let last = "";
  function changed() {
    clearTimeout(timer);
    timer = setTimeout(() => {
      const now = JSON.stringify(screen());
      if (now === last) return;
      last = now;
      report("screen", JSON.parse(now));
    }, 150);
  }

  document.addEventListener("DOMContentLoaded", () => {
    new MutationObserver(changed).observe(document.body, {
      subtree: true, childList: true, characterData: true,
      attributes: true, attributeFilter: ["hidden", "disabled", "class", "title"],
    });
    for (const event of ["focusin", "focusout", "input", "change"]) document.addEventListener(event, changed);
    for (const event of ["focus", "blur"]) window.addEventListener(event, changed);
    changed();
  });
})();
