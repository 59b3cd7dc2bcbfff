#pragma once

// The one place the OpenGL ES 3.0 headers come in; only the gl/ sources include it.
#include <GLES3/gl3.h>
