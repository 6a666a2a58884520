#!/usr/bin/python3
# Starts Orca for a road, beside whatever Orca the user already runs. The orca command itself ends
# every other Orca of the user with --replace, and without it refuses to start while one runs: on a
# learner's or developer's desktop either would take their own screen reader away or leave the road
# without one. This starts Orca's main loop directly, under a process name of its own, so that
# neither this nor a later "orca" of the user sees the other. The road ends it by its pid.
#
#   road_orca.py DEBUG_FILE
import sys

sys.argv[0] = "road-orca"
try:
    from setproctitle import setproctitle

    setproctitle("road-orca")
except ImportError:
    pass

from orca import debug

if len(sys.argv) > 1:
    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(sys.argv[1], "w")

from orca import orca

manager = orca.getSettingsManager()
if not manager:
    sys.exit("Orca's settings manager could not be made")
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
