// Added to the wizard's own pages by the tests, beside observe.js: checks a
// scenario runs on a page as it stands, each giving a list of what is wrong
// (empty when nothing is), and what a test reads off a page.
"use strict";

const checks = (() => {
  const visible = (node) => node.getClientRects().length > 0 && getComputedStyle(node).visibility !== "hidden";
  const describe = (node) => (node.id ? "#" + node.id : node.tagName.toLowerCase()) + " “" +
    (node.textContent || node.value || "").replace(/\s+/g, " ").trim().slice(0, 40) + "”";

  // ---- Layout --------------------------------------------------------------

  // Whether a person sees `node` whole: nothing else drawn over its middle
  // and its corners, and all of it inside the window.
  function coveredBy(node) {
    const r = node.getBoundingClientRect();
    const inset = Math.min(3, r.width / 4, r.height / 4);
    const points = [[r.left + r.width / 2, r.top + r.height / 2], [r.left + inset, r.top + inset],
                    [r.right - inset, r.top + inset], [r.left + inset, r.bottom - inset],
                    [r.right - inset, r.bottom - inset]];
    for (const [x, y] of points) {
      if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return "the window's edge";
      const hit = document.elementFromPoint(x, y);
      if (hit && hit !== node && !node.contains(hit) && !hit.contains(node)) return describe(hit);
    }
    return null;
  }

  // The page fits its window: nothing wider than its column, the footer in
  // the window clear of the step list, and every control and text of the
  // page can be scrolled to and seen whole.
  function layout() {
    const problems = [];
    const root = document.documentElement;
    const steps = document.querySelector(".steps");
    const footer = document.querySelector("footer");
    const content = document.querySelector(".content");
    if (root.scrollWidth > root.clientWidth + 1) problems.push("the page is wider than the window");
    if (content.scrollWidth > content.clientWidth + 1) problems.push("the page's content is wider than its column");
    for (const node of steps.querySelectorAll("*")) {
      if (!visible(node)) continue;
      const wider = node.clientWidth > 0 && node.scrollWidth > node.clientWidth + 1;
      if (wider || node.getBoundingClientRect().right > steps.getBoundingClientRect().right + 0.5)
        problems.push(describe(node) + " runs out of the step list");
    }
    const f = footer.getBoundingClientRect();
    const s = steps.getBoundingClientRect();
    if (f.bottom > innerHeight + 0.5) problems.push("the footer runs past the window");
    const buttons = [...footer.querySelectorAll("button, a")].filter(visible);
    for (const [i, button] of buttons.entries()) {
      const r = button.getBoundingClientRect();
      if (r.left < s.right) problems.push(describe(button) + " is over the step list");
      if (r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) problems.push(describe(button) + " is cut off");
      for (const other of buttons.slice(i + 1)) {
        const o = other.getBoundingClientRect();
        if (r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
          problems.push(describe(button) + " overlaps " + describe(other));
      }
    }
    const scrolledTo = content.scrollTop;
    const shown = [...content.querySelectorAll("button, input, select, a, h1, h2, p, li, dt, dd, label, .name")]
      .filter(visible);
    for (const node of shown) {
      const r0 = node.getBoundingClientRect();
      if (r0.height > content.clientHeight / 2) continue;  // a block of many lines: its parts are checked
      node.scrollIntoView({ block: "nearest", inline: "nearest" });
      const r = node.getBoundingClientRect();
      const c = content.getBoundingClientRect();
      if (r.left < c.left - 0.5 || r.right > c.right + 0.5) problems.push(describe(node) + " runs off the side");
      if (node.textContent.trim() && r.width + 1 < Math.min(40, node.scrollWidth))
        problems.push(describe(node) + " has no room");
      const cover = coveredBy(node);
      if (cover) problems.push(describe(node) + " is under " + cover);
    }
    content.scrollTop = scrolledTo;
    return problems;
  }

  // ---- Contrast --------------------------------------------------------------

  // [r, g, b, a] of a CSS colour as computed styles give it.
  function rgba(text) {
    const numbers = text.match(/[\d.]+/g).map(Number);
    return [numbers[0], numbers[1], numbers[2], numbers.length > 3 ? numbers[3] : 1];
  }

  function over(top, base) {
    const a = top[3];
    return [0, 1, 2].map((i) => top[i] * a + base[i] * (1 - a)).concat(1);
  }

  function luminance(colour) {
    const [r, g, b] = colour.slice(0, 3).map((c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  }

  function ratio(a, b) {
    const [la, lb] = [luminance(a), luminance(b)];
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
  }

  // The colours `node` may stand on: its own and its ancestors' backgrounds,
  // laid over each other down to the first opaque one; a gradient counts by
  // each of its colours.
  function backgrounds(node) {
    const layers = [];
    for (let n = node; n && n.nodeType === Node.ELEMENT_NODE; n = n.parentElement) {
      const style = getComputedStyle(n);
      const gradient = style.backgroundImage.match(/rgba?\([^)]*\)/g);
      if (gradient) {
        layers.push(gradient.map(rgba));
        break;
      }
      const colour = rgba(style.backgroundColor);
      if (colour[3] > 0) layers.push([colour]);
      if (colour[3] >= 1) break;
    }
    let bases = [[255, 255, 255, 1]];
    for (const layer of layers.reverse()) bases = layer.flatMap((colour) => bases.map((base) => over(colour, base)));
    return bases;
  }

  // Every text on the page is at least 4.5 : 1 against what it stands on.
  function contrast() {
    const problems = [];
    const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const seen = new Set();
    for (let node = texts.nextNode(); node; node = texts.nextNode()) {
      const owner = node.parentElement;
      if (!node.data.trim() || seen.has(owner) || !visible(owner)) continue;
      seen.add(owner);
      problems.push(...textContrast(owner, node.data));
    }
    for (const field of document.querySelectorAll("input, select"))
      if (visible(field)) problems.push(...textContrast(field, field.value || field.placeholder || "field"));
    return problems;
  }

  function textContrast(owner, text) {
    const style = getComputedStyle(owner);
    let opacity = 1;
    for (let n = owner; n; n = n.parentElement) opacity *= Number(getComputedStyle(n).opacity);
    const colour = rgba(style.color);
    colour[3] *= opacity;
    const worst = Math.min(...backgrounds(owner).map((base) => ratio(over(colour, base), base)));
    return worst < 4.5 ? [text.replace(/\s+/g, " ").trim().slice(0, 40) + ": " + worst.toFixed(2) + " : 1"] : [];
  }

  // Everything the page hides until it is needed, shown at once.
  function showEverything() {
    for (const node of document.querySelectorAll("[hidden]")) node.hidden = false;
  }

  // ---- What a person reads -----------------------------------------------------

  // Every text a person sees or hears on the page: the texts, and the
  // alt, title, aria-label and placeholder attributes; none inside
  // `leftOut` (a selector), when given.
  function readable(leftOut) {
    const found = [];
    const kept = (node) => !leftOut || !node.closest(leftOut);
    const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = texts.nextNode(); node; node = texts.nextNode()) {
      const text = node.data.replace(/\s+/g, " ").trim();
      if (text && visible(node.parentElement) && kept(node.parentElement)) found.push(text);
    }
    for (const node of document.querySelectorAll("[alt], [title], [aria-label], [placeholder]")) {
      if (!visible(node) || !kept(node)) continue;
      for (const name of ["alt", "title", "aria-label", "placeholder"]) {
        const text = (node.getAttribute(name) || "").trim();
        if (text) found.push(text);
      }
    }
    found.push(document.title);
    return found;
  }

  // The order in which a text's words stand on the screen, left to right.
  function wordsLeftToRight(node, words) {
    const text = node.firstChild;
    return words.map((word) => {
      const at = text.data.indexOf(word);
      const range = document.createRange();
      range.setStart(text, at);
      range.setEnd(text, at + word.length);
      return [word, range.getBoundingClientRect().left];
    }).sort((a, b) => a[1] - b[1]).map(([word]) => word);
  }

  // How the page ties an error to its field, for a screen reader.
  function errorTies(errorId, fieldIds) {
    const error = document.getElementById(errorId);
    return {
      live: error.getAttribute("role") === "alert" || ["assertive", "polite"].includes(error.getAttribute("aria-live")),
      shown: !error.hidden,
      fields: fieldIds.map((id) => {
        const field = document.getElementById(id);
        return { id, describedBy: (field.getAttribute("aria-describedby") || "").split(/\s+/).includes(errorId),
                 invalid: field.getAttribute("aria-invalid") === "true" };
      }),
    };
  }

  // Runs `then` once `ready()` holds.
  function when(ready, then) {
    const timer = setInterval(() => {
      if (!ready()) return;
      clearInterval(timer);
      then();
    }, 50);
  }

  return { layout, contrast, showEverything, readable, wordsLeftToRight, errorTies, when };
})();
