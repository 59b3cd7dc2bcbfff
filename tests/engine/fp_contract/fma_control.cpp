// Compiled with contraction allowed: a*b+c here must become one fused instruction.
float FmaControl(float _a, float _b, float _c) { return _a * _b + _c; }
