#pragma once
// Everything of our stand-in for the platform's vector framework: vDSP (vector routines and FFTs),
// vForce (array math) and the BLAS strided copies.

#include "platform/accelerate/cblas.h"
#include "platform/accelerate/vDSP.h"
#include "platform/accelerate/vForce.h"
