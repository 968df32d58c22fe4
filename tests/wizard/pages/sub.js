"use strict";
report("frame", describeFinderObj("sub"));
