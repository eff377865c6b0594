// An independent OSC peer on loopback for the OSC tests.
//   node osc_peer.js send <port>      sends every argument type and nested
//                                     bundles to 127.0.0.1:<port>, then exits
//   node osc_peer.js receive <count>  prints "PORT <n>", then one JSON line
//                                     per packet received, and exits after
//                                     <count> packets
// Either mode gives up after 8 s.
"use strict";
const osc = require("osc");

const [mode, value] = process.argv.slice(2);
setTimeout(() => process.exit(3), 8000).unref();

function udp(options) {
  const port = new osc.UDPPort(Object.assign({ localAddress: "127.0.0.1", metadata: true }, options));
  port.on("error", (e) => {
    console.error(String(e));
    process.exit(2);
  });
  return port;
}

if (mode === "send") {
  const port = udp({ localPort: 0, remoteAddress: "127.0.0.1", remotePort: Number(value) });
  port.on("ready", () => {
    port.send({
      address: "/peer/all",
      args: [
        { type: "i", value: -7 },
        { type: "f", value: 0.5 },
        { type: "h", value: { high: 0, low: 42 } },
        { type: "d", value: 0.25 },
        { type: "T", value: true },
        { type: "F", value: false },
        { type: "s", value: "héllo" },
        { type: "b", value: new Uint8Array([1, 2, 3]) },
        { type: "t", value: { raw: [7, 8] } },
        { type: "c", value: "x" },
        { type: "r", value: { r: 1, g: 2, b: 3, a: 1 } }, // this package writes alpha 0..1 as 0..255
        { type: "m", value: new Uint8Array([0, 0x90, 60, 100]) },
        { type: "N", value: null },
        { type: "I", value: Infinity },
        [{ type: "i", value: 1 }, { type: "s", value: "in" }],
      ],
    });
    port.send({
      timeTag: osc.timeTag(0),
      packets: [
        { address: "/peer/one", args: [{ type: "f", value: 1 }] },
        {
          timeTag: { raw: [0, 1] },
          packets: [
            { address: "/peer/two", args: [] },
            { timeTag: { raw: [0, 1] }, packets: [{ address: "/peer/three", args: [{ type: "s", value: "deep" }] }] },
          ],
        },
      ],
    });
    setTimeout(() => process.exit(0), 50);
  });
  port.open();
} else if (mode === "receive") {
  let left = Number(value);
  const port = udp({ localPort: 0 });
  port.on("ready", () => console.log(`PORT ${port.socket.address().port}`));
  port.on("osc", (packet) => {
    console.log(JSON.stringify(packet, (k, v) => (v instanceof Uint8Array ? Array.from(v) : v)));
    if (--left === 0) process.exit(0);
  });
  port.open();
} else {
  console.error("usage: osc_peer.js send <port> | receive <count>");
  process.exit(2);
}
