// The last page. Its query says what came before: whether the camera's
// page opened in the browser (opened=1), and, for a camera that takes its
// address from a DHCP server (dhcp=1), its hardware and current addresses
// (mac, ip), since that address may change.
"use strict";

document.addEventListener("DOMContentLoaded", () => {
  const query = new URLSearchParams(location.search);
  const opened = query.get("opened") !== "0";
  element("sign-in-opened").hidden = !opened;
  element("sign-in-not-opened").hidden = opened;
  element("no-page").hidden = !opened;
  const mac = query.get("mac") || "";
  const ip = query.get("ip") || "";
  if (query.get("dhcp") === "1" && /^[0-9A-F]{12}$/.test(mac)) {
    element("bookmark").hidden = true;
    const reserve = element("reserve");
    reserve.replaceChildren(sentence(isAddress(ip)
      ? _("The camera's address comes from your network's DHCP server and may change. To keep it at {address}, " +
          "reserve that address on your router for the camera's hardware address, {mac} (a DHCP reservation).")
      : _("The camera's address comes from your network's DHCP server and may change. To keep it, reserve an " +
          "address on your router for the camera's hardware address, {mac} (a DHCP reservation)."),
      { address: ip, mac: macText(mac) }));
    reserve.hidden = false;
  }
});
