"""The capacity tool's reading of a server's figures: the tick percentile from
two readings of the histogram, and the verdict on a room."""

import importlib.machinery
import importlib.util
import sys
import unittest

path = sys.argv.pop(1)
loader = importlib.machinery.SourceFileLoader("capacity", path)
capacity = importlib.util.module_from_spec(importlib.util.spec_from_loader("capacity", loader))
loader.exec_module(capacity)

BOUNDS = ["0.001", "0.002", "0.016", "0.033", "+Inf"]


def histogram(*cumulative):
    text = "# TYPE quillmoor_tick_seconds histogram\n"
    for bound, count in zip(BOUNDS, cumulative):
        text += f'quillmoor_tick_seconds_bucket{{le="{bound}"}} {count}\n'
    return capacity.parse_figures(text + 'quillmoor_connections_refused_total{reason="session full"} 3\n')


class Figures(unittest.TestCase):
    def test_the_text_format_is_read_with_labels_and_bounds_in_order(self):
        f = histogram(1, 2, 3, 4, 5)
        self.assertEqual(f['quillmoor_connections_refused_total{reason="session full"}'], 3)
        self.assertEqual(
            capacity.tick_buckets(f), [(0.001, 1), (0.002, 2), (0.016, 3), (0.033, 4), (float("inf"), 5)]
        )

    def test_the_percentile_counts_only_the_ticks_between_the_readings(self):
        empty = histogram(0, 0, 0, 0, 0)
        cases = [
            # (before, after, q, expected seconds)
            (empty, histogram(100, 100, 100, 100, 100), 0.99, 0.00099),
            (empty, histogram(50, 100, 100, 100, 100), 0.5, 0.001),
            (empty, histogram(50, 100, 100, 100, 100), 0.99, 0.00198),
            # A slow start before the first reading does not count; slow ticks
            # within the window do.
            (histogram(1000, 1000, 1000, 1000, 1000), histogram(1000, 1000, 1000, 1010, 1010), 0.99, 0.03283),
            # Past the last finite bound: that bound, the most the buckets say.
            (empty, histogram(0, 0, 0, 0, 10), 0.99, 0.033),
        ]
        for before, after, q, expected in cases:
            with self.subTest(after=capacity.tick_buckets(after), q=q):
                self.assertAlmostEqual(capacity.quantile(before, after, q), expected, places=6)
        self.assertIsNone(capacity.quantile(empty, empty, 0.99), "no ticks: no percentile")

    def test_a_room_holds_60_hz_only_with_every_tick_in_time(self):
        good = {"ticks_per_second": 60.0, "behind": 0, "p99": 0.004}
        cases = [
            ({}, True),
            ({"ticks_per_second": 59.0}, False),
            # A reading may be a frame or two stale; more is a room falling behind.
            ({"behind": 3}, True),
            ({"behind": 4}, False),
            ({"p99": 0.017}, False),
            ({"p99": None}, False),
        ]
        for change, expected in cases:
            with self.subTest(change=change):
                self.assertEqual(capacity.holds({**good, **change}), expected)


if __name__ == "__main__":
    unittest.main()
