// The wizard's pages in each of their states, for the tests that look at all
// of them.
#pragma once

// The states of the wizard's pages, each a page, its query and what puts the
// page into the state (the page's own functions, called as the wizard would
// call them), for a scenario of a test's: inState(then) runs `then` once the
// page is in its state, go(n) goes to state n. The camera is one fresh from
// the box.
inline const char* const kPageStates = R"js(
"use strict";
const BOXED = { mac: "00005E005304", name: "Fresh from the box", ip: "203.0.113.50", reason: "other-network",
                model: "QV-100" };
const LONG_NAME = "A camera whose name fills the whole of its sixty-four bytes, no less";
const probed = () => {
  awaited = "CompleteProbe";
  CompleteProbe("ok", "192.0.2.12", "192.0.2.2", "255.255.255.0", "192.0.2.254", "192.0.2.53");
};
// Six cameras, as the wizard hands them to the page.
const listed = () => {
  searching = true;
  const cameras = [["Front door", "00005E005301", "192.0.2.11", "80", "1"],
                   [LONG_NAME, "00005E005302", "192.0.2.12", "65535", "0"],
                   ["Garden", "00005E005303", "203.0.113.13", "80", "0"],
                   ["מצלמה 2 Lobby", "00005E005305", "192.0.2.15", "8080", "1"],
                   ["Unreachable too", "00005E005306", "0.0.0.0", "80", "0"],
                   ["Yard", "00005E005307", "192.0.2.17", "80", "0"]];
  for (const [name, mac, ip, port, flag] of cameras) {
    AddCameraList(name, mac, ip, port, flag);
    CameraDetails(mac, "QV-100", "0");
  }
  CameraUnreachable("00005E005303", "other-network");
  CameraUnreachable("00005E005306", "no-address");
  SearchLostAnswers(4);
  CompleteSearch();
  CameraFactoryPassword("00005E005301", "1");
  for (const mac of ["00005E005302", "00005E005303", "00005E005305", "00005E005306"])
    CameraFactoryPassword(mac, "0");
  document.querySelector("li.camera .opened").hidden = false;
  document.querySelector("li.camera .checking").hidden = false;
};
const STATES = [
  // The DHCP option there, the fixed address chosen, and a mistake in it.
  ["2_Move.html", BOXED, () => {
    probed();
    element("how-fixed").checked = true;
    followChoice();
    element("address").value = "192.0.2.";
    submitChoice();
  }],
  ["1_Install.html", {}, () => {}],
  ["2_Search.html", {}, listed],
  ["2_Search.html", {}, () => {
    searching = true;
    SearchLostAnswers(2);
    CompleteSearch();
  }],
  ["2_Search.html", {}, () => {
    startSearch();
    SearchProgress("listening", 12, 1200, 3000);
  }],
  ["2_Search.html", { restarting: BOXED.name, at: "192.0.2.2", model: "QV-100" }, () => {}],
  ["2_Move.html", BOXED, () => {
    element("user").value = "admin";
    signIn(_("The camera did not accept this user name and password."));
  }],
  ["2_Move.html", BOXED, () => {
    probed();
    comesBack = { address: "192.0.2.2" };
    restarting(600000, () => {});
    cancel();
  }],
  ["2_Move.html", BOXED, () => moved("192.0.2.2", "http://192.0.2.2/")],
  ["2_Move.html", BOXED, () => failed(_("No answer from the camera"), NO_ANSWER(), _("Try again"), () => {})],
  ["2_Password.html", Object.assign({ then: "open", port: "80" }, BOXED), () => {
    element("new-password").value = "short";
    element("repeat-password").value = "short";
    submitPassword();
  }],
  ["2_Password.html", Object.assign({ then: "open", port: "80" }, BOXED), () => {
    waiting = true;
    CompleteFirstPassword("ok");
  }],
  ["3_Finish.html", { opened: "1", dhcp: "1", mac: "00005E005304", ip: "192.0.2.120" }, () => {}],
  ["3_Finish.html", { opened: "0" }, () => {}],
];
// Not "query": the pages have theirs.
const state = new URLSearchParams(location.search).has("state")
  ? Number(new URLSearchParams(location.search).get("state")) : -1;
function go(n) {
  const [page, values] = STATES[n];
  location.href = page + "?" + new URLSearchParams(Object.assign({ state: n }, values));
}
// Each state once the page has drawn it.
function inState(then) {
  document.addEventListener("DOMContentLoaded", () => {
    if (state < 0) {
      if (location.pathname.endsWith("1_Install.html")) go(0);
      return;
    }
    STATES[state][2]();
    setTimeout(then, 300);
  });
}
)js";
