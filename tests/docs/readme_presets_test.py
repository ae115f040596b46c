#!/usr/bin/env python3
"""Every preset a user can pick is named in the README.

    readme_presets_test.py CMakePresets.json README.md
"""
import json
import sys

presets = json.load(open(sys.argv[1]))
readme = open(sys.argv[2]).read()
names = [p["name"] for p in presets["configurePresets"] if not p.get("hidden")]
names += [p["name"] for p in presets.get("workflowPresets", [])]
missing = sorted({name for name in names if f"`{name}`" not in readme})
for name in missing:
    print(f"{sys.argv[2]} does not name the preset `{name}`")
sys.exit(1 if missing else 0)
