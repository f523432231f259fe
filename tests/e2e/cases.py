"""Entry point: python3 cases.py CASE runs one end-to-end case."""

import sys

import e2e
import comm_cases  # noqa: F401  (each module registers its cases)
import debug_cases  # noqa: F401
import io_cases  # noqa: F401
import lan_cases  # noqa: F401
import language_cases  # noqa: F401
import monitor_cases  # noqa: F401
import profile_cases  # noqa: F401
import replay_cases  # noqa: F401
import rtu_cases  # noqa: F401
import shell_cases  # noqa: F401
import screenshot_cases  # noqa: F401
import server_cases  # noqa: F401
import timing_cases  # noqa: F401
import trend_cases  # noqa: F401
import window_cases  # noqa: F401
import fault_cases  # noqa: F401

if __name__ == "__main__":
    sys.exit(e2e.main(sys.argv))
