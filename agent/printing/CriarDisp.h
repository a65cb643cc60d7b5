#pragma once

#include "printing/DispMatricial.h"

#include <memory>

// The driver of the coupon model ([Impressão] "Modelo cupom") or of the label model
// ("Modelo etiqueta"); names are compared exactly, anything unknown gets the generic driver.
std::unique_ptr<TDispMatricial> CriarDisp(bool cupom);
