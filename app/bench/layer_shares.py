#!/usr/bin/env python3
"""Where the server's frame goes, by layer, from a sampled profile of the
mission benchmark. perf samples only a command it launches itself:

  perf record -k CLOCK_MONOTONIC -e task-clock -F 400 --call-graph dwarf,8192 \\
      -o /tmp/mission.perf -- build/bench/bench/quillmoor_mission_bench --mission 1-1 --seconds 20
  perf script -i /tmp/mission.perf -F tid,time,ip,sym | \\
      python3 app/bench/layer_shares.py --tid TID --from T0 --to T1

TID, T0 and T1 are the numbers the benchmark prints on its "measured frames"
line: the server's thread and the monotonic clock around the measured frames.
Each sample of that thread in that span goes to the layer of the innermost
frame of its stack that names one (a tree's ray cast is physics, a hit that
physics reports is projectiles and hits), the rest to "rest". Two parts of
"rest" are also given on their own, as shares of every frame holding them:
the runner taking in inputs, and the interaction search. With --allocations
it also names the callers of the allocator (and of free), by the samples
spent in it.

With --windows T0:T1,... (the benchmark prints them on its "longest frames"
line) it gives each of those frames on its own instead: its samples' layers
and the functions most of its samples were in, to say where a slow frame
went. Sample often enough to see a frame (-F 4000 gives a sample per
0.25 ms).
"""

import argparse
import re
import sys
from collections import Counter

LAYERS = [
    ("physics", re.compile(r"loom::physics::")),
    ("trees", re.compile(r"loom::bt::|Quillmoor::BehaviorTree::")),
    ("projectiles and hits",
     re.compile(r"Quillmoor::Core::Projectiles::|loom::net::LagCompensation|loom::net::Hitbox")),
    ("waves and spawns",
     re.compile(r"EnemyGenerator|NetworkRunner::Spawn|NetworkRunner::Despawn|Quillmoor::Missions::\w*Spawn")),
    ("replication",
     re.compile(r"NetworkRunner::(DetectChanges|SendSnapshots?|WritePartial)|loom::net::(WriteObjectDelta|"
                r"EncodeObjectDelta|BaselineRing|ReadObjectDeltas|WriteWords)")),
]
PARTS = [
    ("runner inputs", re.compile(r"NetworkRunner::(HandleInput|CollectInputs)")),
    ("interaction search", re.compile(r"PlayerInteractController::Local_UpdateFrame")),
]
HEAP = r"(malloc|_int_malloc|__GI___libc_malloc|__libc_malloc|malloc_consolidate|unlink_chunk|tcache\w*|" \
       r"free|cfree|_int_free|__GI___libc_free|__libc_free|operator new|operator delete)"
ALLOCATOR = re.compile(r"^(" + HEAP + r"|loom::net::testing::CountedAllocation|"
                       r"std::vector<.*>::_M_|std::_Rb_tree<.*>::_M_|std::__new_allocator|"
                       r"std::allocator|__gnu_cxx::new_allocator|std::__cxx11::basic_string<.*>::_M_|"
                       r"_M_realloc|std::_Function_base)")


def timed_samples(stream, tid, start, end):
    """Each sample's time and frames, leaf first."""
    header = re.compile(r"^\s*(\d+)\s+(\d+\.\d+):")
    frames, keep, at = [], False, 0.0
    for line in stream:
        if not line.strip():
            if keep:
                yield at, frames
            frames, keep = [], False
            continue
        m = header.match(line)
        if m:
            at = float(m.group(2))
            keep = int(m.group(1)) == tid and start <= at <= end
            frames = []
            continue
        if keep:
            parts = line.split(None, 1)
            frames.append(parts[1].strip() if len(parts) > 1 else "?")
    if keep:
        yield at, frames


def samples(stream, tid, start, end):
    """Each sample's frames, leaf first."""
    for _, frames in timed_samples(stream, tid, start, end):
        yield frames


def layer_of(frames):
    for f in frames:
        hit = next((name for name, pattern in LAYERS if pattern.search(f)), None)
        if hit:
            return hit
    return "rest"


def bare(function):
    return re.sub(r"\+0x[0-9a-f]+$", "", function)


def print_windows(stream, tid, windows, functions):
    """Each window's layers, and the functions on most of its samples."""
    spans = []
    for w in windows.split(","):
        a, b = w.split(":")
        spans.append((float(a), float(b)))
    start, end = min(a for a, _ in spans), max(b for _, b in spans)
    found = [(Counter(), Counter(), Counter()) for _ in spans]
    for at, frames in timed_samples(stream, tid, start, end):
        for (a, b), (layers, on, leaves) in zip(spans, found):
            if a <= at <= b:
                layers[layer_of(frames)] += 1
                for f in set(bare(f) for f in frames):
                    on[f] += 1
                if frames:
                    leaves[bare(frames[0])] += 1
    for (a, b), (layers, on, leaves) in zip(spans, found):
        total = sum(layers.values())
        print(f"frame {a:.6f} to {b:.6f} ({1000 * (b - a):.1f} ms): {total} samples")
        if not total:
            continue
        print("  layers: " + ", ".join(f"{name} {100.0 * layers[name] / total:.0f} %"
                                       for name, _ in LAYERS + [("rest", None)] if layers[name]))
        print("  innermost:")
        for f, n in leaves.most_common(functions):
            print(f"    {100.0 * n / total:5.1f} %  {f[:150]}")
        print("  on the stack (below the frame loop):")
        shown = 0
        for f, n in on.most_common():
            if re.search(r"RunFrame|RunMission|main$|__libc_start|_start$|\[unknown\]", f):
                continue
            print(f"    {100.0 * n / total:5.1f} %  {f[:150]}")
            shown += 1
            if shown == functions:
                break


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tid", type=int, required=True)
    ap.add_argument("--from", dest="start", type=float)
    ap.add_argument("--to", dest="end", type=float)
    ap.add_argument("--allocations", type=int, default=0, help="how many allocating callers to name")
    ap.add_argument("--windows", help="T0:T1,... frames to give one by one")
    ap.add_argument("--functions", type=int, default=8, help="how many functions to name per window")
    args = ap.parse_args()
    if args.windows:
        print_windows(sys.stdin, args.tid, args.windows, args.functions)
        return 0
    if args.start is None or args.end is None:
        ap.error("--from and --to, or --windows")
    layers, parts, callers = Counter(), Counter(), Counter()
    total = 0
    in_allocator = 0
    for frames in samples(sys.stdin, args.tid, args.start, args.end):
        total += 1
        layers[layer_of(frames)] += 1
        for name, pattern in PARTS:
            if any(pattern.search(f) for f in frames):
                parts[name] += 1
        if frames and re.match(r"^" + HEAP, frames[0]):
            in_allocator += 1
            caller = next((f for f in frames if not ALLOCATOR.match(f)), "?")
            callers[re.sub(r"\+0x[0-9a-f]+$", "", caller)] += 1
    if total == 0:
        print("no samples of that thread in that span")
        return 1
    print(f"{total} samples of the server's thread in the measured frames")
    for name, _ in LAYERS + [("rest", None)]:
        print(f"  {name:24s} {100.0 * layers[name] / total:6.1f} %")
    for name, _ in PARTS:
        print(f"  {'(of which) ' + name:24s} {100.0 * parts[name] / total:6.1f} %")
    if args.allocations:
        print(f"  {'in the allocator':24s} {100.0 * in_allocator / total:6.1f} %, by caller:")
        for caller, n in callers.most_common(args.allocations):
            print(f"    {100.0 * n / total:5.2f} %  {caller[:150]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
