#!/usr/bin/python3
"""Stands in for the interpreter during the workbench benchmark.

Only "-m tovin.web ..." is served: it waits until the benchmark says go (one
line on the FIFO named by TOVIN_BENCH_GO), notes the monotonic time, prints the
address line and then keeps running until its standard input closes, as the
real gateway does with --exit-with-stdin.
"""
import os
import sys
import time

args = sys.argv[1:]
if args[:2] != ["-m", "tovin.web"]:
    sys.exit(f"fake interpreter: unexpected arguments {args}")

with open(os.environ["TOVIN_BENCH_GO"], encoding="utf-8") as go:
    go.readline()
with open(os.environ["TOVIN_BENCH_T0"], "w", encoding="utf-8") as out:
    out.write(repr(time.monotonic()))
print(f"Tovin web at {os.environ['TOVIN_BENCH_ADDRESS']}", flush=True)
sys.stdin.read()
