# What a road in a real window with a voice of its own sources first: the scratch folder and what
# ends with it (road_frame.sh), the window driver, and the road's speech-dispatcher
# (speech_file.sh); build is the build folder the road was given as its first argument.
build=$(cd "${1:?the build folder}" && pwd)

# shellcheck source=road_frame.sh
source "$(dirname "${BASH_SOURCE[0]}")/road_frame.sh"
# shellcheck source=window_driver.sh
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"
# shellcheck source=speech_file.sh
source "$(dirname "${BASH_SOURCE[0]}")/speech_file.sh"
