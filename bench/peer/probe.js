// One WS-Discovery probe with the onvif package, as its users call it, and
// its figures as JSON on standard output.
//
//   node probe.js EXPECTED [TIMEOUT_MS [BUFFER_BYTES]]
//
// resolve: false keeps the package from opening an HTTP session with every
// device it finds; the discovery itself is unchanged. BUFFER_BYTES, when
// given, is the package's own bufferSize option (its socket's receive
// buffer); without it the package leaves the system's default.
'use strict';

const { Discovery } = require('onvif');

const expected = Number(process.argv[2] || 0);
const timeoutMs = Number(process.argv[3] || 5000);
const bufferSize = Number(process.argv[4] || 0);

let lastReply = null;
let wrongReplies = 0;
Discovery.on('device', () => { lastReply = process.hrtime.bigint(); });
// An 'error' event without a listener would end the process.
Discovery.on('error', () => { wrongReplies += 1; });

const start = process.hrtime.bigint();
const cpuStart = process.cpuUsage();
const options = { resolve: false, timeout: timeoutMs };
if (bufferSize > 0) options.bufferSize = bufferSize;
Discovery.probe(options, (err, devices) => {
  const end = process.hrtime.bigint();
  const cpu = process.cpuUsage(cpuStart);
  const ms = (t) => Number(t - start) / 1e6;
  process.stdout.write(JSON.stringify({
    mode: 'peer',
    expect: expected,
    found: devices ? devices.length : 0,
    wall_ms: ms(end),
    request_to_last_reply_ms: lastReply === null ? 0 : ms(lastReply),
    cpu_ms: (cpu.user + cpu.system) / 1000,
    timeout_ms: timeoutMs,
    buffer_size: bufferSize,
    wrong_replies: wrongReplies,
    socket_error: err && !Array.isArray(err) ? String(err) : null,
  }) + '\n');
});
