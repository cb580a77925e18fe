#!/usr/bin/env python3
"""Writes the seed corpus of rtas_chunk_fuzz into fuzz/corpus/rtas_chunk_fuzz/.

Each seed is a byte that asks for a new process (0xA5) or the reused one (any other), a
mono/stereo byte, then operations: 0 = chunk record (claimed size, ID flag,
half the data length, data), 2 = host control change (index, value), 3 = side chain,
4 = render (frames, inputs flag), 5 = read the chunk back.
"""
import math
import os
import struct

DEFAULTS = (0.0, 80.0, 1.5, 100.0)  # Gain, Frequency, Amplitude, Mix


def values(vals):
    return b"".join(struct.pack("<d", v) for v in vals)


def chunk(claimed, data, right_id=True):
    return bytes([0]) + struct.pack("<i", claimed) + bytes([1 if right_id else 0, len(data) // 2]) + data


def control(index, value):
    return bytes([2, index & 0xFF]) + struct.pack("<i", value)


def render(frames, with_inputs=True):
    return bytes([4]) + struct.pack("<i", frames) + bytes([1 if with_inputs else 0])


NEW_PROCESS, REUSED_PROCESS = bytes([0xA5]), bytes([1])

SEEDS = {
    "restore_defaults": bytes([1]) + chunk(88, values(DEFAULTS)) + render(512) + bytes([5]),
    "restore_settings": bytes([0]) + chunk(88, values((6.0, 200.0, 2.0, 50.0))) + bytes([5]),
    "nan_and_infinite": bytes([1]) + chunk(88, values((math.nan, math.inf, -math.inf, 1e300))) + render(64),
    "cut_short": bytes([1]) + chunk(68, values((12.0, 300.0))),
    "no_data": bytes([1]) + chunk(56, b"") + chunk(-1, values(DEFAULTS)) + chunk(0x7FFFFFFF, values(DEFAULTS)),
    "wrong_id": bytes([1]) + chunk(88, values((6.0, 200.0, 2.0, 50.0)), right_id=False),
    "controls": bytes([1]) + control(2, 0x7FFFFFFF) + control(3, -5) + control(1, 1) + control(0, 7)
    + control(99, 1) + render(700) + control(1, 0) + render(-3),
    "side_chain": bytes([0]) + bytes([3, 1]) + render(100) + bytes([3, 0]) + render(2999, False),
}

if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "rtas_chunk_fuzz")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(NEW_PROCESS if name == "restore_defaults" else REUSED_PROCESS)
            f.write(data)
