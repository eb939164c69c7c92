"""Checks of how scripts/soak.py judges the app's memory, over samples made here as a two-hour soak
takes them (one every 30 s): a slow steady leak fails though the second half's two ends lie close,
memory that stays level passes through the noise of its samples, and the printed report gives the
growth between the half's ends beside the trend's and its bound.

usage: test_soak_judgement.py SOURCE_ROOT
"""
import contextlib
import io
import os
import random
import sys
import types
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import soak  # noqa: E402

MB = 1024  # kB


def samples(rss_kb, minutes=120, period_s=30):
    """Samples as the soak takes them; rss_kb(hours) gives the app's RSS at each."""
    return [{"seconds": float(t), "app_rss_kb": int(rss_kb(t / 3600)), "app_cores": 0.2, "gui_cores": 0.2,
             "sim_rss_kb": 100 * MB, "sim_cores": 0.1}
            for t in range(period_s, int(minutes * 60) + 1, period_s)]


def noise(seed, spread_kb):
    """RSS noise within ±spread_kb, the same on every run."""
    generator = random.Random(seed)
    return lambda: generator.uniform(-spread_kb, spread_kb)


class SoakJudgementTest(unittest.TestCase):
    def test_judgement(self):
        jitter = noise(7, MB)
        cases = [
            # 4 MB over the second hour, 0.8 % of 500 MB; 40 MB, 8 %, over a show day.
            ("steady 4 MB/h leak on 500 MB", samples(lambda h: 500 * MB + 4 * MB * h), False),
            ("level with noise of 1 MB", samples(lambda h: 500 * MB + jitter()), True),
            ("level, the last sample 6 MB high",
             samples(lambda h: 500 * MB + (6 * MB if h >= 2 else 0)), True),
            ("steady 0.5 MB/h on 500 MB", samples(lambda h: 500 * MB + MB * h / 2), True),
            ("two samples", samples(lambda h: 500 * MB, minutes=1), False),
        ]
        for name, rows, held in cases:
            with self.subTest(name):
                self.assertEqual(soak.judge_growth(rows)["held"], held, soak.judge_growth(rows))

    def test_report_prints_the_growth_and_the_trend(self):
        args = types.SimpleNamespace(minutes=120, gateways=16, transmitters=1000, channels=64, renderer=None)
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            held = soak.report(args, samples(lambda h: 500 * MB + 4 * MB * h), "", 0, "soak.csv")
        self.assertFalse(held)
        text = output.getvalue()
        self.assertIn("app RSS over the second half: 516,130 -> 520,192 kB (+4,062 kB, +0.79 %); "
                      "trend +4.0 MB/h", text)
        self.assertIn("FAIL: the trend over 10 h +40,960 kB (+7.94 %), bound +10,323 kB (2 % of the half's start)",
                      text)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
