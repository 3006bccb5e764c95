#pragma once
// Vectors, colours, rotations and glm's matrix building; a header that needs less includes
// engine/core/vector.h or engine/core/quaternion.h alone.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
