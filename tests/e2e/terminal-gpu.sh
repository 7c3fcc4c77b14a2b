#!/usr/bin/env bash
# The terminal checks again with the frames shown through the GPU path
# (OpenGL through Mesa under the virtual X server).
# $1 is the Linux build folder.
TESSALOO_E2E_GPU=on exec bash "$(dirname "$0")/terminal.sh" "$@"
