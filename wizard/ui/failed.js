// The wizard's own error page: its Close button, which needs no page of
// the wizard's to work.
"use strict";

document.addEventListener("DOMContentLoaded", () => {
  const close = document.getElementById("close");
  if (close && window.FinderObj) close.addEventListener("click", () => window.FinderObj.CloseWizard());
});
