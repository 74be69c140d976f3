"""Runs the module's tests with pytest, or says why they are skipped (exit
status 77, which CTest reports as a skip) where pytest or NumPy is missing.

Usage: run_pytest.py TEST_DIR [pytest arguments]"""
import sys

for needed in ("pytest", "numpy"):
    try:
        __import__(needed)
    except ImportError:
        print(f"skipped: the Python module's tests need {needed} (python3-{needed}), which is not installed")
        sys.exit(77)

import pytest  # noqa: E402

sys.exit(pytest.main(["-q", "-p", "no:cacheprovider"] + sys.argv[1:]))
