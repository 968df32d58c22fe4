"""Turns the suite's measurements into results.json, results.md, growth.png
and the goal lines. Run on its own it renders an earlier results.json again:

    python3 bench/report.py bench/results

With --update-readme it writes only the READMEs' block of results ("bench
results") from that results.json instead; --check-readme fails when the
block is out of step with it.
"""
import argparse
import json
import math
import os
import statistics
import subprocess
import sys
import textwrap
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "scripts"))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import readme_block  # noqa: E402

READMES = ["README.md", "bench/README.md"]

BURST_GOAL_CAMERAS = 4000
RATE_GOAL = 0.5
OVERHEAD_GOAL_US = 50
ENUMERATION_GOAL_CAMERAS = 1000
ENUMERATION_GOAL_S = 5
MEMORY_GOAL_CAMERAS = 4000
MEMORY_GOAL_KB = 16
MIN_CAMERAS_FOR_MEDIAN = 100


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def by_mode(records, mode):
    grouped = {}
    for r in records:
        if r.get("mode") == mode:
            grouped.setdefault(r["expect"], []).append(r)
    return dict(sorted(grouped.items()))


def kernel(r, key):
    return r["kernel"][key]


def summarise_bursts(runs, count_key):
    out = {}
    for n, reps in runs.items():
        got = [r[count_key] for r in reps]
        out[n] = {
            "reps": len(reps),
            "found_min": min(got),
            "found_median": median(got),
            "drops_max": max(kernel(r, "finder_rcvbuf_drops") for r in reps),
            # Datagrams the cameras sent that never reached the finder's
            # host at all (bridge or backlog), as opposed to its socket.
            "lost_on_the_way_max": max(
                kernel(r, "sent_by_cameras") - kernel(r, "delivered_to_finder")
                - kernel(r, "finder_rcvbuf_drops") for r in reps),
            "sent_by_cameras": max(kernel(r, "sent_by_cameras") for r in reps),
            "last_reply_ms_median": median(r["request_to_last_reply_ms"] for r in reps),
            "cpu_us_per_reply_median": median(r["cpu_us_per_reply"] for r in reps),
            "replies_per_cpu_second_median": median(r["replies_per_cpu_second"] for r in reps),
            "camera_hosts": reps[0]["camera_hosts"],
        }
        if "receive_buffer" in reps[0]:
            out[n]["receive_buffer"] = reps[0]["receive_buffer"]
        if "memory" in reps[0]:
            out[n]["kb_per_camera_max"] = max(r["memory"]["kb_per_camera"] for r in reps)
            out[n]["memory"] = max((r["memory"] for r in reps), key=lambda m: m["kb_per_camera"])
    return out


def summarise_peer(runs):
    out = {}
    for n, reps in runs.items():
        out[n] = {
            "reps": len(reps),
            "found_min": min(r["found"] for r in reps),
            "found_median": median(r["found"] for r in reps),
            "wall_ms_median": median(r["wall_ms"] for r in reps),
            "last_reply_ms_median": median(r["request_to_last_reply_ms"] for r in reps),
            "cpu_ms_median": median(r["cpu_ms"] for r in reps),
            "drops_max": max(kernel(r, "finder_rcvbuf_drops") for r in reps),
            "timeout_ms": reps[0]["timeout_ms"],
        }
    return out


def summarise_micro(micro):
    rows = []
    for b in micro.get("benchmarks", []):
        rows.append({
            "name": b["name"],
            "real_time": b["real_time"],
            "cpu_time": b["cpu_time"],
            "time_unit": b["time_unit"],
            "items_per_second": b.get("items_per_second"),
        })
    return rows


def summarise(records, micro, machine, args):
    discovery = summarise_bursts(by_mode(records, "discovery"), "found")
    drain = summarise_bursts(by_mode(records, "drain"), "received")
    for n, d in discovery.items():
        if n in drain and drain[n]["replies_per_cpu_second_median"]:
            d["rate_ratio_to_bare"] = (d["replies_per_cpu_second_median"] /
                                       drain[n]["replies_per_cpu_second_median"])
    enumeration = {r["expect"]: r for r in records if r.get("mode") == "enumerate"}
    return {
        "machine": machine,
        "args": args,
        "discovery": discovery,
        "drain": drain,
        "enumeration": dict(sorted(enumeration.items())),
        "peer": summarise_peer(by_mode(records, "peer")),
        "micro": summarise_micro(micro),
        "records": records,
    }


# ---- goals ------------------------------------------------------------------

def nearest(table, goal_n):
    """The goal's size when it was run, else the largest one below it."""
    if not table:
        return None
    keys = [int(k) for k in table]
    if goal_n in keys:
        return goal_n
    below = [k for k in keys if k <= goal_n]
    return max(below) if below else min(keys)


def get(table, n):
    return table.get(n, table.get(str(n)))


def goals(results):
    """(figure, goal, met) for each goal, from the figures measured."""
    out = []
    disc = results["discovery"]
    if disc:
        sizes = sorted(int(k) for k in disc)
        upto = [n for n in sizes if n <= BURST_GOAL_CAMERAS]
        lost = {n: n - get(disc, n)["found_min"] for n in sizes}
        drops = {n: get(disc, n)["drops_max"] for n in sizes}
        worst_upto = sum(lost[n] for n in upto)
        lossy = [n for n in sizes if lost[n] > 0]
        begins = (f"loss begins at {lossy[0]} cameras ({get(disc, lossy[0])['found_min']} of "
                  f"{lossy[0]} found, {drops[lossy[0]]} dropped at the socket)"
                  if lossy else f"no loss at any size run (up to {sizes[-1]})")
        out.append((f"burst absorption: {worst_upto} cameras lost up to {max(upto) if upto else '-'}"
                    f" cameras; {begins}",
                    f"nothing lost up to {BURST_GOAL_CAMERAS} cameras", bool(upto) and worst_upto == 0
                    and max(upto) >= min(BURST_GOAL_CAMERAS, sizes[-1])))
        n = nearest(disc, BURST_GOAL_CAMERAS)
        d = get(disc, n)
        if "rate_ratio_to_bare" in d:
            out.append((f"receive-path cost at {n} cameras: {d['rate_ratio_to_bare']:.2f} of the bare "
                        f"recvmmsg loop's rate, {d['cpu_us_per_reply_median']:.2f} us per reply "
                        f"(bare {get(results['drain'], n)['cpu_us_per_reply_median']:.2f} us)",
                        f"at least {RATE_GOAL:.2f} of the bare rate",
                        d["rate_ratio_to_bare"] >= RATE_GOAL))
    enum = results["enumeration"]
    if enum:
        n = nearest(enum, ENUMERATION_GOAL_CAMERAS)
        e = get(enum, n)
        # Judged at every size with enough cameras for a median (one camera
        # gives a single exchange, the first of the process), on the worse of
        # two figures: the paired one, and the wizard's own loop less the
        # bare round trip, which also carries the loop's fresh memory.
        judged = {int(k): v for k, v in enum.items()
                  if "overhead_us" in v and int(k) >= MIN_CAMERAS_FOR_MEDIAN}
        if judged:
            worst = max(max(v["overhead_us"], loop_overhead(v)) for v in judged.values())
            each = "; ".join(f"{k} cameras: {v['overhead_us']:.1f} us paired, "
                             f"{loop_overhead(v):.1f} us in the loop, {v['warm_overhead_us']:.1f} us warm"
                             for k, v in sorted(judged.items()))
            out.append((f"directed exchange above a bare round trip ({each})",
                        f"at most {OVERHEAD_GOAL_US} us", worst <= OVERHEAD_GOAL_US))
        out.append((f"enumeration of {n} cameras: {e['total_ms'] / 1000:.2f} s in all, "
                     f"{e['beyond_window_ms']:.0f} ms beyond the 3-second window",
                     f"{ENUMERATION_GOAL_CAMERAS} cameras in under {ENUMERATION_GOAL_S} s",
                     e["total_ms"] < ENUMERATION_GOAL_S * 1000 and e["refreshed"] == n))
    if disc:
        n = nearest(disc, MEMORY_GOAL_CAMERAS)
        d = get(disc, n)
        out.append((f"memory after a {n}-camera search: {d['kb_per_camera_max']:.2f} KB per camera",
                    f"at most {MEMORY_GOAL_KB} KB per camera", d["kb_per_camera_max"] <= MEMORY_GOAL_KB))
    return out


def loop_overhead(e):
    """The wizard's loop, per camera, less the median bare round trip."""
    return e["exchange_us"] - e["first_pairs"]["bare"]["median_us"]


def goal_lines(results):
    return [f"GOAL {figure} | goal: {goal} | {'met' if met else 'NOT MET'}"
            for figure, goal, met in goals(results)]


# ---- Markdown ---------------------------------------------------------------

def fmt(value, digits=1):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "-"
    if isinstance(value, float):
        return f"{value:.{digits}f}"
    return str(value)


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(fmt(c) if not isinstance(c, str) else c for c in row) + " |"
              for row in rows]
    return "\n".join(lines)


def markdown(results):
    m = results["machine"]
    disc, drain, enum, peer = (results[k] for k in ("discovery", "drain", "enumeration", "peer"))
    reps = results["args"].get("reps")
    buffer = next((d["receive_buffer"] for d in disc.values() if "receive_buffer" in d), {})
    parts = [
        summary_table(results),
        "",
        f"Measured {m['date']} on {m['cores']} cores, kernel {m['kernel']}; "
        f"net.core.rmem_default {m['rmem_default']}, rmem_max {m['rmem_max']}, "
        f"netdev_max_backlog {m['netdev_max_backlog']} (stock, untouched). The finder ran as uid "
        f"{m['finder_uid']} (unprivileged: its 16 MiB receive buffer request got "
        f"{buffer.get('granted_bytes', '-')} bytes). Bursts: {reps} "
        f"repetition{'' if reps == 1 else 's'} each, worst for counts, median for times.",
        "",
        "**Burst absorption** (every camera answers one discovery at once)",
        "",
        table(["cameras", "camera hosts", "found (worst)", "socket drops (worst)",
               "lost before the socket", "request to last reply, ms", "bare loop: received (worst)",
               "bare loop: drops"],
              [[n, d["camera_hosts"], f"{d['found_min']} of {n}", d["drops_max"],
                d["lost_on_the_way_max"], d["last_reply_ms_median"],
                f"{get(drain, n)['found_min']} of {n}" if get(drain, n) else "-",
                get(drain, n)["drops_max"] if get(drain, n) else "-"]
               for n, d in disc.items()]),
        "",
        "**Receive-path cost** (CPU time of the receiving thread per reply; the finder's includes "
        "its checks and registry insert)",
        "",
        table(["cameras", "finder, us per reply", "finder, replies per CPU s", "bare recvmmsg, us per reply",
               "bare, replies per CPU s", "finder / bare"],
              [[n, f"{d['cpu_us_per_reply_median']:.2f}", f"{d['replies_per_cpu_second_median']:.0f}",
                f"{get(drain, n)['cpu_us_per_reply_median']:.2f}" if get(drain, n) else "-",
                f"{get(drain, n)['replies_per_cpu_second_median']:.0f}" if get(drain, n) else "-",
                f"{d['rate_ratio_to_bare']:.2f}" if "rate_ratio_to_bare" in d else "-"]
               for n, d in disc.items()]),
        "",
        "**Enumeration** (a search, then QVFGetCameraInfo for every camera. Overhead: a second "
        "search on a new handle, each camera's first exchange paired with a bare round trip to it, "
        "median less median; loop overhead: the first loop per camera less that median; warm: "
        "the paired exchanges again; CPU: the same, in CPU time)",
        "",
        table(["cameras", "refreshed", "search, ms", "QVFGetCameraInfo loop, ms", "total, ms",
               "beyond the 3 s window, ms", "loop, us per camera", "first exchange, median us",
               "bare round trip, median us", "overhead, us", "loop overhead, us",
               "overhead when warm, us", "CPU overhead, us"],
              [[n, e["refreshed"], e["search_ms"], e["info_ms"], e["total_ms"], e["beyond_window_ms"],
                e["exchange_us"], e.get("first_pairs", {}).get("library", {}).get("median_us"),
                e.get("first_pairs", {}).get("bare", {}).get("median_us"), e.get("overhead_us"),
                loop_overhead(e) if "first_pairs" in e else None,
                e.get("warm_overhead_us"), e.get("cpu_overhead_us")]
               for n, e in enum.items()]),
        "",
        "**Memory** (peak resident size after the search, less the empty process)",
        "",
        table(["cameras", "VmHWM empty, KB", "VmHWM after, KB", "KB per camera", "heap bytes per camera",
               "sizeof(CLANDAPObj)"],
              [[n, d["memory"]["hwm_empty_kb"], d["memory"]["hwm_after_kb"],
                f"{d['kb_per_camera_max']:.2f}", f"{d['memory']['heap_bytes_per_camera']:.0f}",
                d["memory"]["camera_object_bytes"]]
               for n, d in disc.items() if "memory" in d]),
    ]
    if peer:
        parts += [
            "",
            "**Beside a peer**: the onvif npm package's `Discovery.probe` against as many "
            "WS-Discovery responders (no reply delay), on the same LAN, also unprivileged",
            "",
            table(["cameras", "finder found", "finder, last reply ms", "finder, search wall ms",
                   "onvif found (worst)", "onvif, last reply ms", "onvif, wall ms", "onvif socket drops"],
                  [[n, f"{get(disc, n)['found_min']} of {n}" if get(disc, n) else "-",
                    get(disc, n)["last_reply_ms_median"] if get(disc, n) else None,
                    search_wall(results, n),
                    f"{p['found_min']} of {n}", p["last_reply_ms_median"], p["wall_ms_median"],
                    p["drops_max"]]
                   for n, p in peer.items()]),
        ]
    if results["micro"]:
        parts += ["", "**Microbenchmarks** (Google Benchmark)", "",
                  table(["benchmark", "time", "items per second"],
                        [[b["name"], f"{b['real_time']:.3g} {b['time_unit']}",
                          f"{b['items_per_second']:.3g}" if b["items_per_second"] else "-"]
                         for b in results["micro"]])]
    parts += ["", "**Goals**", "", goals_table(results)]
    return "\n".join(parts) + "\n"


def goals_table(results):
    return table(["figure", "goal", "met"],
                 [[f, g, "met" if ok else "**not met**"] for f, g, ok in goals(results)])


def readme_text(results, out):
    """The READMEs' results: the conditions, the summary table, the goals."""
    m = results["machine"]
    reps = results["args"].get("reps")
    granted = next((d["receive_buffer"]["granted_bytes"] for d in results["discovery"].values()
                    if "receive_buffer" in d), None)
    where = os.path.relpath(out, readme_block.TOP)
    conditions = textwrap.fill(
        f"{m['cores']} cores, kernel {'.'.join(m['kernel'].split('.')[:2])}, "
        f"`rmem_default` {m['rmem_default']}, `rmem_max` {m['rmem_max']} "
        f"(the finder gets {granted / 2**20:g} MiB), {reps} repetition{'' if reps == 1 else 's'}, "
        f"worst count and median time (`{where}/results.md` has every table; "
        f"`{where}/growth.png` plots each figure against the number of cameras):", width=72)
    return "\n\n".join([conditions, summary_table(results), goals_table(results)])


def summary_table(results):
    """One row per size: the figures the goals are about, side by side."""
    disc, drain, enum, peer = (results[k] for k in ("discovery", "drain", "enumeration", "peer"))
    sizes = sorted({int(k) for k in list(disc) + list(enum) + list(peer)})
    rows = []
    for n in sizes:
        d, b, e, p = get(disc, n), get(drain, n), get(enum, n), get(peer, n)
        rows.append([
            n,
            f"{d['found_min']} of {n}" if d else "-",
            d["drops_max"] if d else "-",
            d["last_reply_ms_median"] if d else None,
            f"{d['cpu_us_per_reply_median']:.2f} / {b['cpu_us_per_reply_median']:.2f}" if d and b else "-",
            f"{d['rate_ratio_to_bare']:.2f}" if d and "rate_ratio_to_bare" in d else "-",
            f"{d['kb_per_camera_max']:.2f}" if d else "-",
            f"{e['total_ms'] / 1000:.2f}" if e else "-",
            f"{e['overhead_us']:.1f} / {loop_overhead(e):.1f}" if e and "overhead_us" in e else "-",
            f"{p['found_min']} of {n}" if p else "-",
        ])
    return table(["cameras", "found (worst)", "socket drops", "request to last reply, ms",
                  "us per reply, finder / bare", "finder / bare rate", "KB per camera",
                  "enumeration, s", "exchange overhead, paired / loop, us", "onvif found (worst)"],
                 rows)


def search_wall(results, n):
    walls = [r["search_ms"] for r in results["records"]
             if r.get("mode") == "discovery" and r["expect"] == int(n)]
    return median(walls)


# ---- plot -------------------------------------------------------------------

def nan(value):
    return "NaN" if value is None else f"{value:.6g}"


def plot_data(results):
    disc, drain, peer, enum = (results[k] for k in ("discovery", "drain", "peer", "enumeration"))
    sizes = sorted({int(k) for k in list(disc) + list(drain) + list(peer)})
    rows = ["# cameras finder_pct bare_pct onvif_pct finder_ms bare_ms onvif_ms finder_us bare_us "
            "finder_drops bare_drops onvif_drops kb_per_camera"]
    for n in sizes:
        d, b, p = get(disc, n), get(drain, n), get(peer, n)
        pct = lambda s: None if not s else 100.0 * s["found_min"] / n  # noqa: E731
        rows.append(" ".join([str(n), nan(pct(d)), nan(pct(b)), nan(pct(p)),
                              nan(d and d["last_reply_ms_median"]), nan(b and b["last_reply_ms_median"]),
                              nan(p and p["last_reply_ms_median"]),
                              nan(d and d["cpu_us_per_reply_median"]), nan(b and b["cpu_us_per_reply_median"]),
                              nan(d and d["drops_max"]), nan(b and b["drops_max"]), nan(p and p["drops_max"]),
                              nan(d and d.get("kb_per_camera_max"))]))
    enum_rows = ["# cameras beyond_window_ms overhead_us"]
    for n, e in sorted((int(k), v) for k, v in enum.items()):
        enum_rows.append(f"{n} {nan(e['beyond_window_ms'])} {nan(e.get('overhead_us'))}")
    return "\n".join(rows) + "\n", "\n".join(enum_rows) + "\n"


def write(results, out, plot):
    out = Path(out)
    (out / "results.json").write_text(json.dumps(results, indent=2) + "\n")
    (out / "results.md").write_text(markdown(results))
    growth, enum = plot_data(results)
    (out / "growth.dat").write_text(growth)
    (out / "enumeration.dat").write_text(enum)
    if plot:
        # gnuplot warns about the one-point ranges of a small run; only a
        # failure is worth showing.
        drawn = subprocess.run(["gnuplot", "-e", f"dir='{out}'", str(HERE / "plot.gp")],
                               capture_output=True, text=True)
        if drawn.returncode != 0:
            sys.exit(f"bench: gnuplot failed:\n{drawn.stderr}")
    else:
        print("bench: gnuplot missing, growth.png not drawn (a full run installs it)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out", nargs="?", type=Path, default=HERE / "results")
    readme = parser.add_mutually_exclusive_group()
    readme.add_argument("--update-readme", action="store_true")
    readme.add_argument("--check-readme", action="store_true")
    args = parser.parse_args()
    results = json.loads((args.out / "results.json").read_text())
    # JSON keys come back as text.
    for key in ("discovery", "drain", "enumeration", "peer"):
        results[key] = {int(k): v for k, v in results[key].items()}
    if args.update_readme or args.check_readme:
        sys.exit(readme_block.update_or_check("bench results", "bench/report.py",
                                              readme_text(results, args.out.resolve()),
                                              READMES, args.check_readme))
    write(results, args.out, plot=True)
    for line in goal_lines(results):
        print(line)


if __name__ == "__main__":
    main()
