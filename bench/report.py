"""Turns the suite's measurements into results.json, results.md, growth.png
and the goal lines. Run on its own it renders an earlier results.json again:

    python3 bench/report.py bench/results

With --update-readme it writes only the READMEs' block of results ("bench
results") from that results.json instead; --check-readme fails when the
block is out of step with it.

Every figure is the median of its repetitions with their range; counts are
the worst repetition and how many of them were complete. A goal is judged
only on a run that reached its size and its repetitions, and says "not
run" otherwise.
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

GOAL_REPS = 10
LOSS_GOALS = [  # series, cameras
    ("stock-paced", 4000),
    ("stock", 1000),
    ("raised", 10000),
    ("broadcast", 1000),
    ("broadcast", 4000),
    ("broadcast-paced", 1000),
    ("broadcast-paced", 4000),
    ("mixed", 1000),
    ("mixed", 4000),
    ("raised-site", 20000),
]
# A search whose answers all come to the host: the Udp InErrors it may add.
IN_ERRORS_GOAL = 3
IN_ERRORS_SERIES = ("stock", "stock-paced", "raised")
LOSS_REPORTED = [("stock", 4000)]
LOOKUP_GOAL_NS = 1000
LOOKUP_LINEAR_FACTOR = 2.0
MEMORY_GOAL_CAMERAS = 10000
MEMORY_GOAL_KB = 2.0
FIRST_GOAL_RATIO = 2.0
RATE_GOAL = 0.5
RATE_GOAL_SERIES, RATE_GOAL_CAMERAS = "raised", 4000
EXCHANGE_GOAL_RATIO = 2.0
EXCHANGE_GOAL_CAMERAS = (100, 1000)
ENUMERATION_GOAL_CAMERAS = 1000
ENUMERATION_GOAL_S = 5
ADAPTER_GOAL_CAMERAS = 1000
ADAPTER_END_GOAL_MS = 3100  # the 3 s idle limit and the time to notice it
PEER_CONFIGS = {
    "defaults": "its defaults",
    "buffer": "its bufferSize set to the finder's 32 MiB request",
    "spread": "devices answering over 0-500 ms",
}


# ---- summaries --------------------------------------------------------------

def spread(values):
    """Median and range of the values that are there."""
    values = [v for v in values if v is not None]
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values)}


def counts(got, expect):
    return {"worst": min(got), "median": statistics.median(got),
            "complete": sum(1 for g in got if g >= expect), "reps": len(got)}


def grouped(records, keep):
    out = {}
    for r in records:
        if keep(r):
            out.setdefault(r["expect"], []).append(r)
    return dict(sorted(out.items()))


def kernel(r, key):
    return r["kernel"][key]


def summarise_bursts(runs, count_key):
    out = {}
    for n, reps in runs.items():
        out[n] = {
            "found": counts([r[count_key] for r in reps], n),
            "drops_max": max(kernel(r, "finder_rcvbuf_drops") for r in reps),
            # Datagrams the cameras sent that never reached the finder's
            # host at all (bridge or backlog), as opposed to its socket.
            "lost_on_the_way_max": max(
                kernel(r, "sent_by_cameras") - kernel(r, "delivered_to_finder")
                - kernel(r, "finder_rcvbuf_drops") for r in reps),
            "requests_max": max(kernel(r, "sent_by_finder") for r in reps),
            "in_errors_max": max(kernel(r, "finder_in_errors") for r in reps),
            "last_reply_ms": spread(r["request_to_last_reply_ms"] for r in reps),
            "cpu_us_per_reply": spread(r["cpu_us_per_reply"] for r in reps),
            "rate": spread(r["replies_per_cpu_second"] for r in reps),
            "camera_hosts": reps[0]["camera_hosts"],
        }
        if "search_ms" in reps[0]:
            out[n]["search_ms"] = spread(r["search_ms"] for r in reps)
            out[n]["end_after_last_reply_ms"] = spread(r["end_after_last_reply_ms"] for r in reps)
            out[n]["adapters_searched"] = max(r.get("adapters_searched", 0) for r in reps)
            out[n]["kb_per_camera_max"] = max(r["memory"]["kb_per_camera"] for r in reps)
            out[n]["receive_buffer"] = reps[0]["receive_buffer"]
        if "lost_answers_said" in reps[0]:
            # What the finder said it lost against what the kernel counted.
            out[n]["lost_said_max"] = max(r["lost_answers_said"] for r in reps)
            out[n]["lost_said_right"] = sum(
                1 for r in reps if r["lost_answers_said"] == kernel(r, "finder_rcvbuf_drops"))
            out[n]["discovery_requests_max"] = max(r.get("requests", 1) for r in reps)
    return out


def rate_ratios(discovery, drain):
    """The finder's replies per CPU second over the bare loop's, repetition by
    repetition (each pair ran one after the other)."""
    ratios = {}
    for n, runs in discovery.items():
        bare = {r["rep"]: r for r in drain.get(n, [])}
        ratios[n] = spread(r["replies_per_cpu_second"] / bare[r["rep"]]["replies_per_cpu_second"]
                           for r in runs if r["rep"] in bare and bare[r["rep"]]["replies_per_cpu_second"])
    return ratios


def summarise_series(records, conditions):
    out = {}
    for name, condition in conditions.items():
        mine = [r for r in records if r.get("series") == name]
        finder = grouped(mine, lambda r: r["mode"] == "discovery" and not r.get("spread_ms"))
        bare = grouped(mine, lambda r: r["mode"] == "drain")
        spread_runs = grouped(mine, lambda r: r["mode"] == "discovery" and r.get("spread_ms"))
        entry = {"conditions": condition,
                 "discovery": summarise_bursts(finder, "found"),
                 "drain": summarise_bursts(bare, "received"),
                 "spread": summarise_bursts(spread_runs, "found")}
        for n, ratio in rate_ratios(finder, bare).items():
            if ratio:
                entry["discovery"][n]["rate_ratio"] = ratio
        out[name] = entry
    return out


def summarise_enumeration(records):
    out = {}
    for n, reps in grouped(records, lambda r: r["mode"] == "enumerate").items():
        paired = [r for r in reps if "pairs" in r]
        out[n] = {
            "refreshed": counts([r["refreshed"] for r in reps], n),
            "total_ms": spread(r["total_ms"] for r in reps),
            "exchange_us": spread(r["exchange_us"] for r in reps),
            "bare_loop_us": spread(r["bare_loop_us"] for r in reps),
            "library_us": spread(r["pairs"]["library"]["median_us"] for r in paired),
            "bare_us": spread(r["pairs"]["bare"]["median_us"] for r in paired),
            "pair_ratio": spread(r["pairs"]["ratio"] for r in paired),
            "loop_ratio": spread(r["loop_ratio"] for r in reps),
            "kb_per_camera_search_max": max(r["memory_after_search"]["kb_per_camera"] for r in reps),
            "kb_per_camera_max": max(r["memory"]["kb_per_camera"] for r in reps),
            "memory": max((r["memory"] for r in reps), key=lambda m: m["kb_per_camera"]),
            "reps": len(reps),
        }
    return out


def summarise_first(records):
    runs = [r for r in records if r["mode"] == "first" and r.get("first_us", -1) > 0]
    if not runs:
        return {}
    return {
        "processes": len(runs),
        "first_us": spread(r["first_us"] for r in runs),
        "bare_us": spread(r["bare_us"] for r in runs),
        "wake_us": spread(r["wake_us"] for r in runs),
        "warm_us": spread(r["warm"]["library"]["median_us"] for r in runs),
        "warm_bare_us": spread(r["warm"]["bare"]["median_us"] for r in runs),
        "ratio": spread(r["ratio_to_warm"] for r in runs),
    }


def summarise_peer(records):
    out = {}
    for config in PEER_CONFIGS:
        runs = grouped(records, lambda r, c=config: r["mode"] == "peer" and r.get("config") == c)
        if runs:
            out[config] = {n: {"found": counts([r["found"] for r in reps], n),
                               "wall_ms": spread(r["wall_ms"] for r in reps),
                               "last_reply_ms": spread(r["request_to_last_reply_ms"] for r in reps),
                               "drops_max": max(kernel(r, "finder_rcvbuf_drops") for r in reps)}
                           for n, reps in runs.items()}
    return out


def summarise_micro(micro):
    return [{"name": b["name"], "real_time": b["real_time"], "cpu_time": b["cpu_time"],
             "time_unit": b["time_unit"], "items_per_second": b.get("items_per_second")}
            for b in micro.get("benchmarks", [])]


def summarise(records, micro, conditions, machine, args):
    return {
        "machine": machine,
        "args": args,
        "series": summarise_series(records, conditions),
        "enumeration": summarise_enumeration(records),
        "first": summarise_first(records),
        "peer": summarise_peer(records),
        "micro": summarise_micro(micro),
        "records": records,
    }


# ---- goals ------------------------------------------------------------------

def get(table, n):
    return table.get(n, table.get(str(n))) if table else None


def burst(results, series, n):
    return get(results["series"].get(series, {}).get("discovery", {}), n)


def not_run(what):
    return ("not run", what)


def reps_short(reps):
    return reps < GOAL_REPS


def judged(met):
    return "met" if met else "not met"


def loss_goal(results, series, n, reported=False):
    title = results["series"].get(series, {}).get("conditions", {}).get("title", series)
    goal = "(reported, no goal)" if reported else f"{n} of {n} in {GOAL_REPS} of {GOAL_REPS} runs"
    d = burst(results, series, n)
    if not d:
        return (f"{n} cameras, {title}: not run", goal, "not run")
    f = d["found"]
    figure = (f"{n} cameras, {title}: complete in {f['complete']} of {f['reps']} runs, worst "
              f"{f['worst']} of {n}, {d['drops_max']} dropped at the sockets at most")
    if reported:
        return (figure, goal, "reported")
    if reps_short(f["reps"]):
        return (figure, goal, "not run")
    return (figure, goal, judged(f["complete"] == f["reps"]))


def micro_time_ns(results, name):
    b = next((b for b in results["micro"] if b["name"] == name), None)
    if not b:
        return None
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["real_time"] * scale


def lookup_goals(results):
    one = micro_time_ns(results, "BM_FindCameraIdxByMAC/10000")
    goal = f"under {LOOKUP_GOAL_NS / 1000:g} us at 10000 cameras"
    out = [(f"QVFFindCameraIdxByMAC at 10000 cameras: {one:.1f} ns" if one else
            "QVFFindCameraIdxByMAC at 10000 cameras: not run", goal,
            judged(one < LOOKUP_GOAL_NS) if one else "not run")]
    few, many = (micro_time_ns(results, f"BM_FindEveryCamera/{n}") for n in (100, 10000))
    goal = f"linear: per camera at 10000 within {LOOKUP_LINEAR_FACTOR:g} x per camera at 100"
    if few and many:
        per_few, per_many = few / 100, many / 10000
        out.append((f"every camera looked up: {few / 1000:.1f} us for 100, {many / 1000:.0f} us for "
                    f"10000 ({per_few:.1f} and {per_many:.1f} ns each)", goal,
                    judged(per_many <= LOOKUP_LINEAR_FACTOR * per_few)))
    else:
        out.append(("every camera looked up: not run", goal, "not run"))
    return out


def memory_goal(results):
    e = get(results["enumeration"], MEMORY_GOAL_CAMERAS)
    goal = f"at most {MEMORY_GOAL_KB:g} KB per camera"
    if not e:
        return (f"memory after search and QVFGetCameraInfo of {MEMORY_GOAL_CAMERAS} cameras: not run",
                goal, "not run")
    figure = (f"memory after search and QVFGetCameraInfo of {MEMORY_GOAL_CAMERAS} cameras: "
              f"{e['kb_per_camera_max']:.2f} KB per camera at worst "
              f"({e['kb_per_camera_search_max']:.2f} after the search alone)")
    return (figure, goal, "not run" if reps_short(e["reps"]) else
            judged(e["kb_per_camera_max"] <= MEMORY_GOAL_KB))


def first_goal(results):
    f = results["first"]
    goal = f"within {FIRST_GOAL_RATIO:g} x the warm exchange"
    if not f:
        return ("first exchange of a process: not run", goal, "not run")
    figure = (f"first exchange of a process: {fmt_spread(f['first_us'], 0)} us, warm "
              f"{fmt_spread(f['warm_us'], 0)} us: {f['ratio']['median']:.2f} x "
              f"({f['ratio']['min']:.2f}-{f['ratio']['max']:.2f}) over {f['processes']} processes")
    return (figure, goal, "not run" if reps_short(f["processes"]) else
            judged(f["ratio"]["median"] <= FIRST_GOAL_RATIO))


def rate_goal(results):
    d = burst(results, RATE_GOAL_SERIES, RATE_GOAL_CAMERAS)
    goal = f"at least {RATE_GOAL:.2f} of the bare loop's rate"
    if not d or "rate_ratio" not in d:
        return (f"receive-path cost at {RATE_GOAL_CAMERAS} cameras: not run", goal, "not run")
    bare = get(results["series"][RATE_GOAL_SERIES]["drain"], RATE_GOAL_CAMERAS)
    r = d["rate_ratio"]
    figure = (f"receive-path cost at {RATE_GOAL_CAMERAS} cameras ({RATE_GOAL_SERIES}): "
              f"{r['median']:.2f} ({r['min']:.2f}-{r['max']:.2f}) of the bare recvmmsg loop's rate, "
              f"{d['cpu_us_per_reply']['median']:.2f} us per reply (bare "
              f"{bare['cpu_us_per_reply']['median']:.2f} us)")
    return (figure, goal, "not run" if reps_short(d["found"]["reps"]) else judged(r["median"] >= RATE_GOAL))


def exchange_goal(results):
    goal = f"at most {EXCHANGE_GOAL_RATIO:g} x the bare round trip"
    rows = [(n, get(results["enumeration"], n)) for n in EXCHANGE_GOAL_CAMERAS]
    rows = [(n, e) for n, e in rows if e and e["pair_ratio"] and e["loop_ratio"]]
    if len(rows) < len(EXCHANGE_GOAL_CAMERAS):
        return ("directed exchange beside a bare round trip: not run", goal, "not run")
    each = "; ".join(f"{n} cameras: {e['pair_ratio']['median']:.2f} x paired "
                     f"({e['library_us']['median']:.0f} / {e['bare_us']['median']:.0f} us), "
                     f"{e['loop_ratio']['median']:.2f} x a bare loop in the wizard's loop" for n, e in rows)
    worst = max(max(e["pair_ratio"]["median"], e["loop_ratio"]["median"]) for _, e in rows)
    short = any(reps_short(e["reps"]) for _, e in rows)
    return (f"directed exchange beside a bare round trip ({each})", goal,
            "not run" if short else judged(worst <= EXCHANGE_GOAL_RATIO))


def enumeration_goal(results):
    n = ENUMERATION_GOAL_CAMERAS
    e = get(results["enumeration"], n)
    goal = f"{n} cameras in under {ENUMERATION_GOAL_S} s"
    if not e:
        return (f"enumeration of {n} cameras: not run", goal, "not run")
    figure = (f"enumeration of {n} cameras: {fmt_spread(e['total_ms'], 0, 1000, 2)} s in all, "
              f"all refreshed in {e['refreshed']['complete']} of {e['refreshed']['reps']} runs")
    met = e["total_ms"]["max"] < ENUMERATION_GOAL_S * 1000 and e["refreshed"]["complete"] == e["reps"]
    return (figure, goal, "not run" if reps_short(e["reps"]) else judged(met))


def adapter_goal(results):
    n = ADAPTER_GOAL_CAMERAS
    d = burst(results, "adapters", n)
    goal = (f"{n} of {n} in every run, one request per adapter, the search ending within "
            f"{ADAPTER_END_GOAL_MS / 1000:g} s of the last reply")
    if not d:
        return (f"{n} cameras over several adapters: not run", goal, "not run")
    lans = results["series"]["adapters"]["conditions"]["lans"]
    f = d["found"]
    figure = (f"{n} cameras over {lans} adapters: complete in {f['complete']} of {f['reps']} runs "
              f"(worst {f['worst']}), {d['requests_max']} requests for {d['adapters_searched']} "
              f"adapters searched, ended {fmt_spread(d['end_after_last_reply_ms'], 0)} ms after "
              f"the last reply")
    met = (f["complete"] == f["reps"] and d["requests_max"] == d["adapters_searched"] == lans and
           d["end_after_last_reply_ms"]["max"] <= ADAPTER_END_GOAL_MS)
    return (figure, goal, "not run" if reps_short(f["reps"]) else judged(met))


def peer_finder(results, config, n):
    """The finder's burst that a peer configuration is set beside: cameras
    answering the same way, under the same receive limit, unpaced."""
    if config == "spread":
        return get(results["series"].get("peer", {}).get("spread", {}), n)
    limit = results["series"].get("peer", {}).get("conditions", {}).get("rmem_max")
    for s in results["series"].values():
        c = s["conditions"]
        if c["rmem_max"] == limit and not c["paced"] and c["lans"] == 1 and get(s["discovery"], n):
            return get(s["discovery"], n)
    return None


def peer_goals(results):
    out = []
    for config, what in PEER_CONFIGS.items():
        rows = results["peer"].get(config, {})
        goal = "the finder finds at least as many, at worst, at every size"
        if not rows:
            out.append((f"beside the onvif package with {what}: not run", goal, "not run"))
            continue
        each, met, short = [], True, False
        for n, p in sorted(rows.items(), key=lambda kv: int(kv[0])):
            mine = peer_finder(results, config, n)
            if not mine:
                each.append(f"{n}: onvif {p['found']['worst']}, finder not run")
                short = True
                continue
            each.append(f"{n}: finder {mine['found']['worst']}, onvif {p['found']['worst']}")
            met = met and mine["found"]["worst"] >= p["found"]["worst"]
            short = short or reps_short(p["found"]["reps"])
        out.append((f"beside the onvif package with {what} (worst of each; {'; '.join(each)})", goal,
                    "not run" if short else judged(met)))
    return out


def finder_bursts(results):
    """(series, cameras, burst) of every burst the finder searched."""
    return [(name, n, d) for name, s in results["series"].items() for n, d in s["discovery"].items()]


def in_errors_goal(results):
    goal = f"at most {IN_ERRORS_GOAL} InErrors per search whose answers come to the host"
    runs = [(name, n, d) for name, n, d in finder_bursts(results)
            if name in IN_ERRORS_SERIES and d["drops_max"] == 0 and "in_errors_max" in d]
    if not runs:
        return ("Udp InErrors of searches that lost nothing: not run", goal, "not run")
    worst = max(d["in_errors_max"] for _, _, d in runs)
    figure = (f"Udp InErrors of the searches that lost nothing, answers to the host "
              f"({len(runs)} sizes of {', '.join(sorted({name for name, _, _ in runs}))}): "
              f"{worst} at most")
    return (figure, goal, judged(worst <= IN_ERRORS_GOAL))


def broadcast_errors_line(results):
    """What answers by broadcast cost the host's error counter: reported."""
    rows = [(name, n, d) for name, n, d in finder_bursts(results)
            if results["series"][name]["conditions"].get("reply") == "broadcast"
            and "in_errors_max" in d]
    goal = "(reported, no goal: each copy a socket of the group refuses counts)"
    if not rows:
        return ("Udp InErrors of searches answered by broadcast: not run", goal, "not run")
    each = "; ".join(f"{n} cameras ({results['series'][name]['conditions']['title']}): "
                     f"{d['in_errors_max']} at most, {d['in_errors_max'] / n:.1f} per answer, "
                     f"{plural(d['receive_buffer'].get('sockets', 1), 'socket')}"
                     for name, n, d in rows)
    return (f"Udp InErrors of searches answered by broadcast: {each}", goal, "reported")


def lost_count_goal(results):
    goal = "the answers the finder says it lost are the kernel's RcvbufErrors, in every run"
    runs = [d for _, _, d in finder_bursts(results) if "lost_said_right" in d]
    if not runs:
        return ("lost answers as the finder counts them: not run", goal, "not run")
    reps = sum(d["found"]["reps"] for d in runs)
    right = sum(d["lost_said_right"] for d in runs)
    lossy = sum(1 for d in runs if d["drops_max"] > 0)
    figure = (f"lost answers as the finder counts them: equal to the kernel's count in {right} of "
              f"{reps} runs ({lossy} of {len(runs)} bursts lost answers in some run)")
    return (figure, goal, judged(right == reps))


def goals(results):
    """(figure, goal, status) for each goal, from the figures measured."""
    out = [loss_goal(results, s, n) for s, n in LOSS_GOALS]
    out += [loss_goal(results, s, n, reported=True) for s, n in LOSS_REPORTED]
    out.append(in_errors_goal(results))
    out.append(broadcast_errors_line(results))
    out.append(lost_count_goal(results))
    out += lookup_goals(results)
    out.append(memory_goal(results))
    out.append(first_goal(results))
    out.append(rate_goal(results))
    out.append(exchange_goal(results))
    out.append(enumeration_goal(results))
    out.append(adapter_goal(results))
    out += peer_goals(results)
    return out


def goal_lines(results):
    return [f"GOAL {figure} | goal: {goal} | {status.upper() if status == 'not met' else status}"
            for figure, goal, status in goals(results)]


# ---- Markdown ---------------------------------------------------------------

def fmt(value, digits=1):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "-"
    if isinstance(value, float):
        return f"{value:.{digits}f}"
    return str(value)


def fmt_spread(s, digits=1, scale=1, shown=None):
    """median (min-max)"""
    if not s:
        return "-"
    d = digits if shown is None else shown
    return (f"{s['median'] / scale:.{d}f} ({s['min'] / scale:.{d}f}-{s['max'] / scale:.{d}f})")


def fmt_found(c, n):
    return f"{c['worst']} of {n}, {c['complete']}/{c['reps']}"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(fmt(c) if not isinstance(c, str) else c for c in row) + " |"
              for row in rows]
    return "\n".join(lines)


def plural(count, word):
    return f"{count} {word}{'' if count == 1 else 's'}"


def conditions_text(results, series):
    c = results["series"][series]["conditions"]
    b = c.get("receive_buffer") or {}
    granted = b.get("granted_bytes")
    parts = [f"rmem_max {c['rmem_max']}" + (" (Debian's)" if c["rmem_max"] == 212992 else ""),
             f"rmem_default {c['rmem_default']}", f"netdev_max_backlog {c['netdev_max_backlog']}"]
    if granted:
        parts.append(f"the finder unprivileged: {granted} bytes per socket, "
                     f"{plural(b.get('sockets', 1), 'socket')}")
    parts.append(f"paced at {c['line_rate']} (1 GbE with framing)" if c["paced"] else "unpaced")
    parts.append(f"{plural(c['lans'], 'LAN')}, {plural(c['camera_hosts'], 'camera host')}")
    return ", ".join(parts)


def burst_table(results, series):
    s = results["series"][series]
    rows = []
    for n, d in s["discovery"].items():
        b = get(s["drain"], n)
        rows.append([n, d["camera_hosts"], fmt_found(d["found"], n), d["drops_max"],
                     d.get("lost_said_max", "-"), d.get("discovery_requests_max", "-"),
                     d.get("in_errors_max", "-"),
                     d["lost_on_the_way_max"], fmt_spread(d["last_reply_ms"]),
                     fmt_spread(d["cpu_us_per_reply"], 2),
                     fmt_found(b["found"], n) if b else "-", b["drops_max"] if b else "-",
                     fmt_spread(b["cpu_us_per_reply"], 2) if b else "-",
                     fmt_spread(d.get("rate_ratio"), 2), f"{d['kb_per_camera_max']:.2f}"])
    return table(["cameras", "camera hosts", "finder found (worst, complete runs)", "socket drops",
                  "lost as the finder said", "requests", "InErrors",
                  "lost before the socket", "request to last reply, ms", "finder CPU per reply, us",
                  "bare loop received", "bare drops", "bare CPU per reply, us", "finder / bare rate",
                  "KB per camera"], rows)


def enumeration_table(results):
    rows = [[n, fmt_found(e["refreshed"], n), fmt_spread(e["total_ms"], 0),
             fmt_spread(e["exchange_us"]), fmt_spread(e["bare_loop_us"]), fmt_spread(e["loop_ratio"], 2),
             fmt_spread(e["library_us"]), fmt_spread(e["bare_us"]), fmt_spread(e["pair_ratio"], 2),
             f"{e['kb_per_camera_search_max']:.2f}", f"{e['kb_per_camera_max']:.2f}"]
            for n, e in results["enumeration"].items()]
    return table(["cameras", "refreshed (worst, complete runs)", "search + loop, ms",
                  "loop per camera, us", "bare loop per camera, us", "loop ratio",
                  "paired exchange, us", "paired bare, us", "paired ratio",
                  "KB per camera after search", "KB per camera after the loop"], rows)


def first_table(results):
    f = results["first"]
    if not f:
        return "not run"
    return table(["processes", "first QVFGetCameraInfo, us", "bare round trip beside it, us",
                  "warm QVFGetCameraInfo, us", "warm bare, us", "first / warm",
                  "LAN's first round trip after the search, us"],
                 [[f["processes"], fmt_spread(f["first_us"], 0), fmt_spread(f["bare_us"], 0),
                   fmt_spread(f["warm_us"], 0), fmt_spread(f["warm_bare_us"], 0),
                   fmt_spread(f["ratio"], 2), fmt_spread(f["wake_us"], 0)]])


def adapter_table(results):
    s = results["series"].get("adapters")
    if not s or not s["discovery"]:
        return "not run"
    rows = [[n, s["conditions"]["lans"], fmt_found(d["found"], n), d["requests_max"],
             fmt_spread(d["last_reply_ms"]), fmt_spread(d["search_ms"], 0),
             fmt_spread(d["end_after_last_reply_ms"], 0)] for n, d in s["discovery"].items()]
    return table(["cameras", "adapters", "found (worst, complete runs)", "requests sent",
                  "request to last reply, ms", "search, ms", "end after the last reply, ms"], rows)


def peer_table(results):
    rows = []
    for config, what in PEER_CONFIGS.items():
        for n, p in results["peer"].get(config, {}).items():
            mine = peer_finder(results, config, n)
            rows.append([what, n, fmt_found(mine["found"], n) if mine else "-",
                         fmt_spread(mine["search_ms"], 0) if mine else "-",
                         fmt_found(p["found"], n), fmt_spread(p["wall_ms"], 0), p["drops_max"]])
    return table(["onvif with", "devices", "finder found", "finder search, ms", "onvif found",
                  "onvif probe, ms", "onvif socket drops"], rows) if rows else "not run"


def machine_text(results):
    m = results["machine"]
    before = m["limits_before"]
    commit = f", commit {m['commit']}" if m.get("commit") else ""
    return (f"{m['cores']} cores ({m['cpu']}), kernel {m['kernel']}, measured {m['date']}{commit}; the "
            f"machine's own limits: rmem_max {before['rmem_max']}, rmem_default "
            f"{before['rmem_default']}, netdev_max_backlog {before['netdev_max_backlog']}. The finder "
            f"side ran as uid {m['finder_uid']} (unprivileged). "
            f"{plural(results['args'].get('reps'), 'repetition')} of each measurement: median "
            f"(range), counts as the worst and the complete runs.")


def markdown(results):
    parts = [machine_text(results), ""]
    for name, s in results["series"].items():
        if not s["discovery"] or name == "adapters":
            continue
        parts += [f"**Bursts: {s['conditions']['title']}** ({conditions_text(results, name)})", "",
                  burst_table(results, name), ""]
    if "adapters" in results["series"]:
        parts += [f"**Every adapter** ({conditions_text(results, 'adapters')})", "",
                  adapter_table(results), ""]
    if results["enumeration"]:
        parts += ["**Enumeration** (a search, then QVFGetCameraInfo for every camera, and the "
                  "same loop with bare round trips, after it or before it in turn; then exchanges "
                  "paired with a bare round trip to the same camera, alternating which goes first; "
                  "memory as VmHWM less the empty process)", "",
                  enumeration_table(results), ""]
    parts += ["**First exchange of a process** (a search, one bare round trip to wake the LAN, "
              "then the first QVFGetCameraInfo and a bare round trip, alternating which goes first "
              "from one process to the next)", "", first_table(results), ""]
    if results["peer"]:
        parts += [f"**Beside a peer** ({conditions_text(results, 'peer')}): the onvif npm "
                  f"package's Discovery.probe (5 s timeout) against as many WS-Discovery "
                  f"responders, and the finder against as many camsim cameras answering the same "
                  f"way", "", peer_table(results), ""]
    if results["micro"]:
        parts += ["**Microbenchmarks** (Google Benchmark)", "",
                  table(["benchmark", "time", "items per second"],
                        [[b["name"], f"{b['real_time']:.3g} {b['time_unit']}",
                          f"{b['items_per_second']:.3g}" if b["items_per_second"] else "-"]
                         for b in results["micro"]]), ""]
    parts += ["**Goals**", "", goals_table(results)]
    return "\n".join(parts) + "\n"


def goals_table(results):
    return table(["figure", "goal", "status"],
                 [[f, g, "**not met**" if status == "not met" else status]
                  for f, g, status in goals(results)])


def summary_table(results):
    """One row per series and size: what the loss goals are about."""
    rows = []
    for name, s in results["series"].items():
        for n, d in s["discovery"].items():
            b = get(s["drain"], n)
            rows.append([s["conditions"]["title"], n, fmt_found(d["found"], n),
                         fmt_found(b["found"], n) if b else "-", d["drops_max"],
                         d.get("in_errors_max", "-"),
                         fmt_spread(d["last_reply_ms"]), fmt_spread(d["cpu_us_per_reply"], 2),
                         fmt_spread(b["cpu_us_per_reply"], 2) if b else "-"])
    return table(["series", "cameras", "finder found (worst, complete runs)", "bare loop received",
                  "finder socket drops", "finder InErrors", "request to last reply, ms", "finder CPU per reply, us",
                  "bare CPU per reply, us"], rows)


def readme_text(results, out):
    """The READMEs' results: the conditions, the tables, the goals."""
    where = os.path.relpath(out, readme_block.TOP)
    text = [textwrap.fill(machine_text(results) + f" `{where}/results.md` has every table and the "
                          f"microbenchmarks; `{where}/growth.png` plots the bursts.", width=72)]
    for name in results["series"]:
        if results["series"][name]["discovery"]:
            text.append(textwrap.fill(f"{results['series'][name]['conditions']['title']}: "
                                      f"{conditions_text(results, name)}.", width=72))
    text += [summary_table(results), enumeration_table(results), first_table(results),
             peer_table(results), goals_table(results)]
    return "\n\n".join(text)


# ---- plot -------------------------------------------------------------------

def nan(value):
    return "NaN" if value is None else f"{value:.6g}"


def plotted(results):
    """The burst series to plot: those of a single LAN with bursts."""
    return [name for name, s in results["series"].items()
            if s["discovery"] and s["conditions"]["lans"] == 1 and name != "peer"]


def plot_data(results):
    series = plotted(results)
    rows = ["# cameras, then for each of " + " ".join(series) +
            ": finder_pct bare_pct finder_ms bare_ms finder_us bare_us kb_per_camera"]
    sizes = sorted({int(n) for s in series for n in results["series"][s]["discovery"]})
    for n in sizes:
        cells = [str(n)]
        for s in series:
            d, b = get(results["series"][s]["discovery"], n), get(results["series"][s]["drain"], n)
            pct = lambda x: None if not x else 100.0 * x["found"]["worst"] / n  # noqa: E731
            med = lambda x, k: None if not x else x[k]["median"]  # noqa: E731
            cells += [nan(pct(d)), nan(pct(b)), nan(med(d, "last_reply_ms")), nan(med(b, "last_reply_ms")),
                      nan(med(d, "cpu_us_per_reply")), nan(med(b, "cpu_us_per_reply")),
                      nan(d and d["kb_per_camera_max"])]
        rows.append(" ".join(cells))
    return "\n".join(rows) + "\n"


def write(results, out, plot):
    out = Path(out)
    (out / "results.json").write_text(json.dumps(results, indent=2) + "\n")
    (out / "results.md").write_text(markdown(results))
    (out / "growth.dat").write_text(plot_data(results))
    stale = out / "enumeration.dat"
    stale.unlink(missing_ok=True)
    series = plotted(results)
    if plot and series:
        # gnuplot warns about the one-point ranges of a small run; only a
        # failure is worth showing.
        drawn = subprocess.run(["gnuplot", "-e", f"dir='{out}'; names='{' '.join(series)}'",
                                str(HERE / "plot.gp")], capture_output=True, text=True)
        if drawn.returncode != 0:
            sys.exit(f"bench: gnuplot failed:\n{drawn.stderr}")
    elif series:
        print("bench: gnuplot missing, growth.png not drawn (a full run installs it)")


def keys_as_numbers(results):
    """JSON keys come back as text."""
    def numbered(table):
        return {int(k): v for k, v in table.items()}
    for s in results["series"].values():
        for kind in ("discovery", "drain", "spread"):
            s[kind] = numbered(s[kind])
    results["enumeration"] = numbered(results["enumeration"])
    results["peer"] = {c: numbered(t) for c, t in results["peer"].items()}
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out", nargs="?", type=Path, default=HERE / "results")
    readme = parser.add_mutually_exclusive_group()
    readme.add_argument("--update-readme", action="store_true")
    readme.add_argument("--check-readme", action="store_true")
    args = parser.parse_args()
    results = keys_as_numbers(json.loads((args.out / "results.json").read_text()))
    if args.update_readme or args.check_readme:
        sys.exit(readme_block.update_or_check("bench results", "bench/report.py",
                                              readme_text(results, args.out.resolve()),
                                              READMES, args.check_readme))
    write(results, args.out, plot=True)
    for line in goal_lines(results):
        print(line)


if __name__ == "__main__":
    main()
