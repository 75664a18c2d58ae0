#!/usr/bin/env bash
# The whole story played headlessly (story_run.sh), then its trace held against the voice
# lines' real lengths: no voice line starts while another is still sounding.
#   story_voices.sh PLAYER TOUR SCRIPTS_DIR OUT VOICE_TABLE SOUNDS_DIR
set -euo pipefail
here="$(dirname "$0")"
"$here/story_run.sh" "$1" "$2" "$3" "$4"
PYTHONPATH="$here" python3 "$here/voice_overlap.py" "$4/story.jsonl" "$5" "$6"
