// Resource ids of the test program's own templates.
#pragma once

#define IDD_TEST_DIALOG   9001
#define IDD_TEST_CHILD    9002
#define IDC_TEST_EDIT     9101
#define IDC_TEST_BUTTON   9102

// Skinned controls: a "PNG" resource whose bytes do not decode.
#define IDR_TEST_BAD_PNG  9401
