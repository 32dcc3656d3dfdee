#pragma once

struct HostColor;

// Pure colour-model formulas used directly by the pixel kernels. All values lie in 0..1.

// Hue 1 counts as hue 0; for a hue outside 0..1 the outputs are left unchanged.
void HsvToRgb(float h, float s, float v, float& r, float& g, float& b);
void HsvToRgb(double h, double s, double v, double& r, double& g, double& b);

void RgbToHsv(float r, float g, float b, float& h, float& s, float& v);
void RgbToHsv(double r, double g, double b, double& h, double& s, double& v);

void CmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b);

// A host colour converted between two models: RGB to grey as the rounded mean, CMYK to RGB
// through CmykToRgb with truncated results; any other pair of different models leaves out
// untouched.
void ConvertHostColor(int fromModel, const HostColor& in, int toModel, HostColor& out);
