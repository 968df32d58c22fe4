// The move page: gives a camera this computer cannot reach an address on
// this computer's network. The search page names the camera in the query
// (mac, name, ip, reason, model; signedin=1 when the wizard holds its
// credentials already). The steps, each a call of FinderObj answered by one
// call of the page's own:
//   VerifyCamera_User_Password_  -> CompleteVerify(result)
//   ProbeNetwork_                -> CompleteProbe(result, dhcpServer, address, mask, gateway, dns)
//   MoveCameraByDHCP_ or
//   MoveCamera_Address_Mask_Gateway_DNS_ -> CompleteMove(result, waitMs)
//   (the camera restarts for waitMs)
//   FindCamera_                  -> CompleteFind(result, address, webPort)
// A camera that signs in with its factory credentials first gets a password
// of its own (2_Password.html). Everything the wizard passes comes from the
// camera or the network and is shown as plain text only.
"use strict";

const query = new URLSearchParams(location.search);
const camera = {
  mac: query.get("mac") || "",
  name: query.get("name") || _("the camera"),
  ip: query.get("ip") || "",
  reason: query.get("reason") || "",
  model: query.get("model") || "",
};

// The page function the current step waits for; the others are ignored.
let awaited = "";
let progressTimer = 0;
// Where the camera comes back after its restart, once its settings are
// saved: {address} for a fixed one, {dhcp: true} for one from the DHCP
// server; null before.
let comesBack = null;

const SECTIONS = ["sign-in", "working", "choice", "moved", "failed", "leaving"];

function show(section) {
  for (const id of SECTIONS) element(id).hidden = id !== section;
  clearInterval(progressTimer);
}

function await_(pageFunction, method, ...args) {
  awaited = pageFunction;
  wizard.call(method, camera.mac, ...args);
}

function answered(pageFunction) {
  if (awaited !== pageFunction) return false;
  awaited = "";
  return true;
}

// A step of unknown length: a moving stripe.
function working(text, note) {
  show("working");
  element("working-text").textContent = text;
  element("working-note").replaceChildren(note || "");
  const bar = element("progress");
  bar.classList.add("waiting");
  bar.removeAttribute("aria-valuenow");
}

// Where the camera comes back, as a sentence.
function comesBackSentence() {
  return comesBack.dhcp
    ? sentence(_("Its new settings are saved: it comes back with an address from your network's DHCP server."), {})
    : sentence(_("Its new settings are saved: it comes back at {address}."), { address: comesBack.address });
}

// The camera's restart: a bar that fills in the time the camera asked for.
function restarting(waitMs, then) {
  const note = document.createDocumentFragment();
  note.append(n_("The camera needs about {n} second to start again; then the wizard looks for it on your network.",
                 "The camera needs about {n} seconds to start again; then the wizard looks for it on your network.",
                 Math.ceil(waitMs / 1000)), " ", comesBackSentence());
  working(_("The camera is restarting with its new settings…"), note);
  const bar = element("progress");
  bar.classList.remove("waiting");
  const startedAt = performance.now();
  const tick = () => {
    const share = Math.min((performance.now() - startedAt) / Math.max(waitMs, 1), 1);
    bar.firstElementChild.style.width = Math.round(share * 100) + "%";
    bar.setAttribute("aria-valuenow", String(Math.round(share * 100)));
    if (share < 1 || !element("leaving").hidden) return;
    clearInterval(progressTimer);
    then();
  };
  tick();
  progressTimer = setInterval(tick, 100);
}

// A failure: what happened, and the step to try again from.
function failed(title, text, retryLabel, retry) {
  show("failed");
  element("failed-title").textContent = title;
  element("failed-text").replaceChildren(text);
  const button = element("retry");
  button.hidden = !retry;
  button.textContent = retryLabel || _("Try again");
  button.onclick = retry;
  (retry ? button : element("back")).focus();
}

const NO_ANSWER = () => _("The camera did not answer. Check that it is still switched on and connected, then try again.");
const NOT_LISTED = () => _("The wizard no longer has this camera in its list. Go back to the camera list and search again.");

// ---- Sign-in -------------------------------------------------------------

function signIn(error) {
  show("sign-in");
  const retryPassword = error && element("user").value;
  showFieldError("sign-in-error", error, ["user", "password"], error && (retryPassword ? "password" : "user"));
  element(retryPassword ? "password" : "user").focus();
}

function submitSignIn() {
  const user = element("user").value.trim();
  if (!user) {
    signIn(_("Enter the administrator's user name."));
    return;
  }
  // The password goes to the wizard in this one call and is not kept here.
  const password = element("password");
  const secret = password.value;
  password.value = "";
  working(_("Checking the user name and password…"), "");
  await_("CompleteVerify", "VerifyCamera_User_Password_", user, secret);
}

function probe() {
  working(_("Looking at your network…"), _("The wizard looks for a DHCP server and a free address."));
  await_("CompleteProbe", "ProbeNetwork_");
}

function CompleteVerify(result) {
  if (!answered("CompleteVerify")) return;
  switch (String(result)) {
  case "ok":
    probe();
    return;
  case "factory":
    // Not moved with a password anyone knows: one of the user's own first.
    location.replace("2_Password.html?" + new URLSearchParams({ mac: camera.mac, name: camera.name, ip: camera.ip,
                                                                 reason: camera.reason, model: camera.model,
                                                                 then: "move" }));
    return;
  case "wrong-credentials":
    signIn(_("The camera did not accept this user name and password."));
    return;
  case "locked":
    failed(_("The camera is locked"),
           _("The camera refuses sign-ins after too many wrong passwords. Restart it to unlock it, then try again."),
           _("Try again"), () => signIn());
    return;
  case "no-camera":
    failed(_("Camera not in the list"), NOT_LISTED());
    return;
  default:
    failed(_("No answer from the camera"), NO_ANSWER(), _("Try again"), () => signIn());
  }
}

// ---- The choice of address -----------------------------------------------

let dhcpServer = "";
const ADDRESS_FIELDS = ["address", "mask", "gateway", "dns"];

function CompleteProbe(result, server, address, mask, gateway, dns) {
  if (!answered("CompleteProbe")) return;
  if (String(result) !== "ok") {
    failed(_("Camera not in the list"), NOT_LISTED());
    return;
  }
  dhcpServer = String(server);
  element("dhcp-option").hidden = !dhcpServer;
  element("dhcp-note").textContent = _("The DHCP server at {address} gives the camera an address.",
                                       { address: dhcpServer });
  element("address").value = String(address);
  element("mask").value = String(mask);
  element("gateway").value = String(gateway);
  element("dns").value = String(dns);
  element("fixed-note").textContent = (dhcpServer ? "" : _("No DHCP server answered on your network.") + " ") +
    (address ? _("Proposed: a free address on this computer's network.")
             : _("No free address was found: enter one that no other device uses."));
  element(dhcpServer ? "how-dhcp" : "how-fixed").checked = true;
  choose();
}

// The fields follow the choice; the focus stays where it is, so that the
// arrow keys go on moving between the options.
function followChoice() {
  const fixed = element("how-fixed").checked;
  for (const id of ADDRESS_FIELDS) element(id).disabled = !fixed;
}

function choose(error, field) {
  show("choice");
  followChoice();
  showFieldError("choice-error", error, ADDRESS_FIELDS, field);
  element(field || "move-button").focus();
}

// The problems the wizard finds with a fixed address, and the field to fix.
const PLAN_PROBLEMS = {
  "bad-address": [() => _("This address cannot be given to a camera. Choose another one."), "address"],
  "address-taken": [() => _("Another device on your network already uses this address. Choose another one."),
                    "address"],
  "bad-mask": [() => _("Enter a subnet mask such as 255.255.255.0."), "mask"],
  "not-on-host-network": [
    () => _("This address is not on this computer's network. Choose one that is, such as the one proposed."),
    "address"],
  "bad-gateway": [() => _("The gateway must be on the camera's network and not the camera's own address."), "gateway"],
  "bad-dns": [() => _("Enter the DNS server's address, or leave it empty."), "dns"],
};

function submitChoice() {
  if (element("how-dhcp").checked && dhcpServer) {
    comesBack = { dhcp: true };
    working(_("Sending the new settings…"), "");
    await_("CompleteMove", "MoveCameraByDHCP_");
    return;
  }
  const fields = ADDRESS_FIELDS.map((id) => element(id).value.trim());
  const [address, mask, gateway, dns] = fields;
  const bad = [["address", address, false], ["mask", mask, false], ["gateway", gateway, true], ["dns", dns, true]]
    .find(([, value, optional]) => !(optional && value === "") && !isAddress(value));
  if (bad) {
    choose(_("Enter an address as four numbers from 0 to 255 with dots between them, such as 192.0.2.20."), bad[0]);
    return;
  }
  comesBack = { address: address };
  working(_("Sending the new settings…"), "");
  await_("CompleteMove", "MoveCamera_Address_Mask_Gateway_DNS_", address, mask, gateway, dns);
}

// ---- Moving and finding the camera again ---------------------------------

function CompleteMove(result, waitMs) {
  if (!answered("CompleteMove")) return;
  const outcome = String(result);
  if (PLAN_PROBLEMS[outcome]) {
    comesBack = null;
    const [message, field] = PLAN_PROBLEMS[outcome];
    choose(message(), field);
    return;
  }
  switch (outcome) {
  case "ok":
    restarting(Number(waitMs) || 0, findCamera);
    return;
  case "not-taken":
    comesBack = null;
    failed(_("Settings not taken"), _("The camera did not take the new settings; it keeps its old address."),
           _("Try again"), () => choose());
    return;
  case "not-saved":
    failed(_("Settings not saved"),
           _("The camera took the new settings but did not confirm saving them. It may come back at its old " +
             "address or at the new one."),
           _("Look for the camera"), findCamera);
    return;
  case "no-camera":
    comesBack = null;
    failed(_("Camera not in the list"), NOT_LISTED());
    return;
  default:
    comesBack = null;
    failed(_("No answer from the camera"), NO_ANSWER(), _("Try again"), () => choose());
  }
}

function findCamera() {
  working(_("Looking for the camera on your network…"), "");
  await_("CompleteFind", "FindCamera_");
}

function CompleteFind(result, address, port) {
  if (!answered("CompleteFind")) return;
  const outcome = String(result);
  const page = webPageOf(String(address), String(port));
  if (outcome === "found" && page) {
    moved(String(address), page);
    return;
  }
  if (outcome === "not-found") {
    failed(_("Camera not found"), _("The camera did not show up on your network after its restart. " +
           "It may need a little longer."), _("Look again"), findCamera);
    return;
  }
  // Its credentials went with the search that found it again.
  const text = document.createDocumentFragment();
  text.append(_("The camera restarted, but:") + " ", reasonSentence(camera.name, outcome, String(address)));
  failed(_("Still not on your network"), text, _("Try again"), () => signIn());
}

// The move is done: the camera's page, the list, or the end. Nothing is
// left to cancel.
function moved(address, page) {
  const dhcp = comesBack && comesBack.dhcp;
  comesBack = null;
  show("moved");
  element("title").replaceChildren(sentence(_("{name} has moved"), { name: camera.name }));
  element("lead").hidden = true;
  element("moved-title").replaceChildren(sentence(_("{name} is on your network"), { name: camera.name }));
  element("moved-text").replaceChildren(sentence(_("It answers at {address} now."), { address }));
  element("cancel").hidden = true;
  element("finish").hidden = false;
  let opened = false;
  const finishPage = () => "3_Finish.html?" + new URLSearchParams({ opened: opened ? "1" : "0", mac: camera.mac,
                                                                    ip: address, dhcp: dhcp ? "1" : "0" });
  element("finish").onclick = () => { location.href = finishPage(); };
  const open = element("open");
  open.onclick = () => {
    wizard.openInBrowser(page);
    opened = true;
    element("opened").hidden = false;
    element("finish").classList.add("primary");
    element("finish").focus();
  };
  open.focus();
}

// ---- Leaving during the restart ------------------------------------------

function searchPage() {
  const back = camera.model ? { model: camera.model } : {};
  // The camera's settings are saved: the list says where it comes back.
  if (comesBack) Object.assign(back, { restarting: camera.name, at: comesBack.address || "" });
  const search = new URLSearchParams(back).toString();
  return "2_Search.html" + (search ? "?" + search : "");
}

function cancel() {
  if (!comesBack) {
    wizard.close();
    return;
  }
  // Once the settings are sent the camera restarts whatever the wizard does.
  const shown = SECTIONS.find((id) => !element(id).hidden);
  element("leaving").dataset.back = shown;
  const text = document.createDocumentFragment();
  text.append(sentence(_("{name} keeps its new settings whatever the wizard does."), { name: camera.name }), " ",
              comesBackSentence());
  element("leaving-text").replaceChildren(text);
  element("leaving").hidden = false;
  element("keep-waiting").focus();
}

document.addEventListener("DOMContentLoaded", () => {
  element("title").replaceChildren(sentence(_("Move {name} to your network"), { name: camera.name }));
  const lead = document.createDocumentFragment();
  lead.append(reasonSentence(camera.name, camera.reason, camera.ip), " ",
              _("The wizard can give it an address on this computer's network."));
  element("lead").replaceChildren(lead);
  element("sign-in-form").addEventListener("submit", (event) => {
    event.preventDefault();
    submitSignIn();
  });
  element("choice-form").addEventListener("submit", (event) => {
    event.preventDefault();
    submitChoice();
  });
  for (const radio of document.querySelectorAll("input[name='how']")) radio.addEventListener("change", followChoice);
  element("back").addEventListener("click", () => { location.href = searchPage(); });
  element("cancel").addEventListener("click", cancel);
  element("keep-waiting").addEventListener("click", () => {
    element("leaving").hidden = true;
    element("cancel").focus();
  });
  element("close-anyway").addEventListener("click", () => wizard.close());
  if (query.get("signedin") === "1") probe();
  else signIn();
});
