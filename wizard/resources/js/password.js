// The password page: a camera that still takes its factory credentials
// (the user admin with an empty password) gets an administrator password of
// the user's choice before the wizard goes on with it: to its web page, or
// to its move (then=open or then=move in the query, beside the camera's
// mac, name, ip, port, dhcp, reason and the model searched for).
//   SetFirstPassword_Password_ -> CompleteFirstPassword(result)
// The password goes to the wizard in that one call; the page keeps it
// nowhere, and empties its fields as it makes the call.
"use strict";

const query = new URLSearchParams(location.search);
const camera = {
  mac: query.get("mac") || "",
  name: query.get("name") || _("the camera"),
  ip: query.get("ip") || "",
  port: query.get("port") || "",
  dhcp: query.get("dhcp") === "1" ? "1" : "0",
  reason: query.get("reason") || "",
  model: query.get("model") || "",
};
const then = query.get("then") === "move" ? "move" : "open";

// As many bytes as the camera's request carries.
const MOST_PASSWORD_BYTES = 48;
const FEWEST_CHARACTERS = 8;

let waiting = false;

function show(section) {
  for (const id of ["choose", "working", "done", "failed"]) element(id).hidden = id !== section;
}

function characters(text) {
  return [...text].length;
}

// How hard the password is to guess, roughly: by its length and the kinds
// of characters in it.
function strength(password) {
  const length = characters(password);
  if (length === 0) return _("Use at least 8 characters.");
  if (length < FEWEST_CHARACTERS) return _("Too short: use at least 8 characters.");
  const kinds = [/\p{Ll}/u, /\p{Lu}/u, /\p{N}/u, /[^\p{L}\p{N}]/u].filter((kind) => kind.test(password)).length;
  if (length >= 14 || (length >= 10 && kinds >= 3)) return _("Strength: strong.");
  if (length >= 10 || kinds >= 3) return _("Strength: fair. A few more characters make it strong.");
  return _("Strength: weak. A longer one, with digits and signs, is stronger.");
}

function choose(error) {
  show("choose");
  showFieldError("password-error", error, ["new-password", "repeat-password"]);
  element("new-password").focus();
}

function submitPassword() {
  const fields = [element("new-password"), element("repeat-password")];
  const [password, repeated] = fields.map((field) => field.value);
  let problem = "";
  if (characters(password) < FEWEST_CHARACTERS) problem = _("Use at least 8 characters.");
  else if (new TextEncoder().encode(password).length > MOST_PASSWORD_BYTES)
    problem = _("The camera takes at most 48 bytes: use fewer characters, or fewer accented ones.");
  else if (password !== repeated) problem = _("The two passwords differ. Type the same one twice.");
  if (problem) {
    for (const field of fields) field.value = "";
    element("strength").textContent = strength("");
    choose(problem);
    return;
  }
  for (const field of fields) field.value = "";
  element("strength").textContent = strength("");
  show("working");
  element("working-text").textContent = _("Giving the camera its new password…");
  waiting = true;
  wizard.call("SetFirstPassword_Password_", camera.mac, password);
}

function searchPage() {
  return "2_Search.html" + (query.has("model") ? "?" + new URLSearchParams({ model: camera.model }) : "");
}

function failed(title, text, retry) {
  show("failed");
  element("failed-title").textContent = title;
  element("failed-text").textContent = text;
  element("retry").hidden = !retry;
  element("retry").onclick = retry;
  element(retry ? "retry" : "back").focus();
}

// Called by the wizard with what became of the password.
function CompleteFirstPassword(result) {
  if (!waiting) return;
  waiting = false;
  switch (String(result)) {
  case "ok":
    if (then === "move") {
      // The wizard holds the new password for the camera: no sign-in.
      location.replace("2_Move.html?" + new URLSearchParams({ mac: camera.mac, name: camera.name, ip: camera.ip,
                                                              reason: camera.reason, model: camera.model,
                                                              signedin: "1" }));
      return;
    }
    done();
    return;
  case "not-factory":
    failed(_("The camera has a password already"),
           _("Someone gave the camera a password of its own meanwhile. Sign in on its web page with that one."));
    return;
  case "not-taken":
    failed(_("Password not taken"), _("The camera did not take the new password; it keeps its factory one."),
           () => choose());
    return;
  case "not-verified":
    failed(_("Password not confirmed"),
           _("The camera said it took the new password, then did not accept it. Restart the camera and try again."),
           () => choose());
    return;
  case "locked":
    failed(_("The camera is locked"),
           _("The camera refuses sign-ins after too many wrong passwords. Restart it to unlock it, then try again."),
           () => choose());
    return;
  case "no-camera":
    failed(_("Camera not in the list"),
           _("The wizard no longer has this camera in its list. Go back to the camera list and search again."));
    return;
  default:
    failed(_("No answer from the camera"),
           _("The camera did not answer. Check that it is still switched on and connected, then try again."),
           () => choose());
  }
}

// The password is set: on to the camera's web page.
function done() {
  show("done");
  element("done-title").replaceChildren(sentence(_("{name} has its new password"), { name: camera.name }));
  element("cancel").hidden = true;
  element("finish").hidden = false;
  const page = webPageOf(camera.ip, camera.port);
  const open = () => {
    wizard.openInBrowser(page);
    element("opened").hidden = false;
    element("finish").classList.add("primary");
    element("finish").focus();
  };
  element("open").hidden = !page;
  element("open").onclick = open;
  if (page) open();
  else element("finish").focus();
}

document.addEventListener("DOMContentLoaded", () => {
  element("title").replaceChildren(sentence(_("A password for {name}"), { name: camera.name }));
  element("lead").replaceChildren(sentence(
    _("{name} still takes its factory password, which anyone on your network could use to sign in and change " +
      "its settings. Give it one of your own before the wizard goes on."), { name: camera.name }));
  element("password-form").addEventListener("submit", (event) => {
    event.preventDefault();
    submitPassword();
  });
  element("new-password").addEventListener("input", () => {
    element("strength").textContent = strength(element("new-password").value);
  });
  element("back").addEventListener("click", () => { location.href = searchPage(); });
  element("finish").addEventListener("click", () => {
    location.href = "3_Finish.html?" + new URLSearchParams({ opened: element("opened").hidden ? "0" : "1",
                                                             mac: camera.mac, ip: camera.ip, dhcp: camera.dhcp });
  });
  choose();
});
