// The move page: gives a camera this computer cannot reach an address on
// this computer's network. The search page names the camera in the query
// (mac, name, ip, reason, model). The steps, each a call of FinderObj
// answered by one call of the page's own:
//   VerifyCamera_User_Password_  -> CompleteVerify(result)
//   ProbeNetwork_                -> CompleteProbe(result, dhcpServer, address, mask, gateway, dns)
//   MoveCameraByDHCP_ or
//   MoveCamera_Address_Mask_Gateway_DNS_ -> CompleteMove(result, waitMs)
//   (the camera restarts for waitMs)
//   FindCamera_                  -> CompleteFind(result, address, webPort)
// Everything the wizard passes comes from the camera or the network and is
// shown as plain text only.
"use strict";

const query = new URLSearchParams(location.search);
const camera = {
  mac: query.get("mac") || "",
  name: query.get("name") || "the camera",
  ip: query.get("ip") || "",
  reason: query.get("reason") || "",
  model: query.get("model") || "",
};

// The page function the current step waits for; the others are ignored.
let awaited = "";
let progressTimer = 0;

const SECTIONS = ["sign-in", "working", "choice", "moved", "failed"];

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
  element("working-note").textContent = note;
  const bar = element("progress");
  bar.classList.add("waiting");
  bar.removeAttribute("aria-valuenow");
}

// The camera's restart: a bar that fills in the time the camera asked for.
function restarting(waitMs, then) {
  working("The camera is restarting with its new settings…",
          "It asked for " + Math.ceil(waitMs / 1000) + " seconds.");
  const bar = element("progress");
  bar.classList.remove("waiting");
  const startedAt = performance.now();
  const tick = () => {
    const share = Math.min((performance.now() - startedAt) / Math.max(waitMs, 1), 1);
    bar.firstElementChild.style.width = Math.round(share * 100) + "%";
    bar.setAttribute("aria-valuenow", String(Math.round(share * 100)));
    if (share < 1) return;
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
  element("failed-text").textContent = text;
  const button = element("retry");
  button.hidden = !retry;
  button.textContent = retryLabel || "Try again";
  button.onclick = retry;
  (retry ? button : element("back")).focus();
}

const NO_ANSWER = "The camera did not answer. Check that it is still switched on and connected, then try again.";
const NOT_LISTED = "The wizard no longer has this camera in its list. Go back to the camera list and search again.";

// ---- Sign-in -------------------------------------------------------------

function signIn(error) {
  show("sign-in");
  element("sign-in-error").textContent = error || "";
  element("sign-in-error").hidden = !error;
  element(error && element("user").value ? "password" : "user").focus();
}

function submitSignIn() {
  const user = element("user").value.trim();
  if (!user) {
    signIn("Enter the administrator's user name.");
    return;
  }
  // The password goes to the wizard in this one call and is not kept here.
  const password = element("password");
  const secret = password.value;
  password.value = "";
  working("Checking the user name and password…", "");
  await_("CompleteVerify", "VerifyCamera_User_Password_", user, secret);
}

function CompleteVerify(result) {
  if (!answered("CompleteVerify")) return;
  switch (String(result)) {
  case "ok":
    working("Looking at your network…", "The wizard looks for a DHCP server and a free address.");
    await_("CompleteProbe", "ProbeNetwork_");
    return;
  case "wrong-credentials":
    signIn("The camera did not accept this user name and password.");
    return;
  case "locked":
    failed("The camera is locked",
           "The camera refuses sign-ins after too many wrong passwords. Restart it to unlock it, then try again.",
           "Try again", () => signIn());
    return;
  case "no-camera":
    failed("Camera not in the list", NOT_LISTED);
    return;
  default:
    failed("No answer from the camera", NO_ANSWER, "Try again", () => signIn());
  }
}

// ---- The choice of address -----------------------------------------------

let dhcpServer = "";

function CompleteProbe(result, server, address, mask, gateway, dns) {
  if (!answered("CompleteProbe")) return;
  if (String(result) !== "ok") {
    failed("Camera not in the list", NOT_LISTED);
    return;
  }
  dhcpServer = String(server);
  element("dhcp-option").hidden = !dhcpServer;
  element("dhcp-note").textContent = "The DHCP server at " + dhcpServer + " gives the camera an address.";
  element("address").value = String(address);
  element("mask").value = String(mask);
  element("gateway").value = String(gateway);
  element("dns").value = String(dns);
  element("fixed-note").textContent = (dhcpServer ? "" : "No DHCP server answered on your network. ") +
    (address ? "Proposed: a free address on this computer's network."
             : "No free address was found: enter one that no other device uses.");
  element(dhcpServer ? "how-dhcp" : "how-fixed").checked = true;
  choose();
}

function choose(error, field) {
  show("choice");
  const fixed = element("how-fixed").checked;
  for (const input of element("fixed-fields").querySelectorAll("input")) input.disabled = !fixed;
  element("choice-error").textContent = error || "";
  element("choice-error").hidden = !error;
  element(field || "move-button").focus();
}

// The problems the wizard finds with a fixed address, and the field to fix.
const PLAN_PROBLEMS = {
  "bad-address": ["This address cannot be given to a camera. Choose another one.", "address"],
  "address-taken": ["Another device on your network already uses this address. Choose another one.", "address"],
  "bad-mask": ["Enter a subnet mask such as 255.255.255.0.", "mask"],
  "not-on-host-network": [
    "This address is not on this computer's network. Choose one that is, such as the one proposed.", "address"],
  "bad-gateway": ["The gateway must be on the camera's network and not the camera's own address.", "gateway"],
  "bad-dns": ["Enter the DNS server's address, or leave it empty.", "dns"],
};

function submitChoice() {
  if (element("how-dhcp").checked && dhcpServer) {
    working("Sending the new settings…", "");
    await_("CompleteMove", "MoveCameraByDHCP_");
    return;
  }
  const fields = ["address", "mask", "gateway", "dns"].map((id) => element(id).value.trim());
  const [address, mask, gateway, dns] = fields;
  const bad = [["address", address, false], ["mask", mask, false], ["gateway", gateway, true], ["dns", dns, true]]
    .find(([, value, optional]) => !(optional && value === "") && !isAddress(value));
  if (bad) {
    choose("Enter an address as four numbers from 0 to 255 with dots between them, such as 192.0.2.20.", bad[0]);
    return;
  }
  working("Sending the new settings…", "");
  await_("CompleteMove", "MoveCamera_Address_Mask_Gateway_DNS_", address, mask, gateway, dns);
}

// ---- Moving and finding the camera again ---------------------------------

function CompleteMove(result, waitMs) {
  if (!answered("CompleteMove")) return;
  const outcome = String(result);
  if (PLAN_PROBLEMS[outcome]) {
    choose(...PLAN_PROBLEMS[outcome]);
    return;
  }
  switch (outcome) {
  case "ok":
    restarting(Number(waitMs) || 0, findCamera);
    return;
  case "not-taken":
    failed("Settings not taken", "The camera did not take the new settings; it keeps its old address.",
           "Try again", () => choose());
    return;
  case "not-saved":
    failed("Settings not saved",
           "The camera took the new settings but did not confirm saving them. It may come back at its old " +
             "address or at the new one.",
           "Look for the camera", findCamera);
    return;
  case "no-camera":
    failed("Camera not in the list", NOT_LISTED);
    return;
  default:
    failed("No answer from the camera", NO_ANSWER, "Try again", () => choose());
  }
}

function findCamera() {
  working("Looking for the camera on your network…", "");
  await_("CompleteFind", "FindCamera_");
}

function CompleteFind(result, address, port) {
  if (!answered("CompleteFind")) return;
  const outcome = String(result);
  const page = webPageOf(String(address), String(port));
  if (outcome === "found" && page) {
    show("moved");
    element("title").textContent = camera.name + " has moved";
    element("lead").hidden = true;
    element("moved-title").textContent = camera.name + " is on your network";
    element("moved-text").textContent = "It answers at " + address + " now.";
    element("back").hidden = true;
    element("finish").hidden = false;
    const open = element("open");
    open.onclick = () => {
      wizard.openInBrowser(page);
      element("opened").hidden = false;
      element("finish").classList.add("primary");
      element("finish").focus();
    };
    open.focus();
    return;
  }
  if (outcome === "not-found") {
    failed("Camera not found", "The camera did not show up on your network after its restart. " +
           "It may need a little longer.", "Look again", findCamera);
    return;
  }
  // Its credentials went with the search that found it again.
  failed("Still not on your network",
         "The camera restarted, but " + reasonSentence("it", outcome, String(address)), "Try again", () => signIn());
}

document.addEventListener("DOMContentLoaded", () => {
  element("title").textContent = "Move " + camera.name + " to your network";
  element("lead").textContent = reasonSentence(camera.name, camera.reason, camera.ip) +
    " The wizard can give it an address on this computer's network.";
  element("sign-in-form").addEventListener("submit", (event) => {
    event.preventDefault();
    submitSignIn();
  });
  element("choice-form").addEventListener("submit", (event) => {
    event.preventDefault();
    submitChoice();
  });
  for (const radio of document.querySelectorAll("input[name='how']")) radio.addEventListener("change", () => choose());
  element("back").addEventListener("click", () => {
    location.href = "2_Search.html" + (camera.model ? "?" + new URLSearchParams({ model: camera.model }) : "");
  });
  signIn();
});
