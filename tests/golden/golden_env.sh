# Sourced by the reference-image scripts: Mesa's llvmpipe draws, whatever GPU the machine has, so
# that a frame comes out the same on every machine of the same Mesa.
LIBGL_ALWAYS_SOFTWARE=1
GALLIUM_DRIVER=llvmpipe
export LIBGL_ALWAYS_SOFTWARE GALLIUM_DRIVER
unset VELD_SCENE
