/*
 * Compares the id ranges of the language tables with plain lists of single ids kept here. The
 * lists are merged into one set, the ranges are expanded into another, and the two must be equal,
 * so an id added on one side alone fails. The main group is also checked against its control rows
 * in both directions: a row's id must be in its form's list, and a listed id needs a row or a
 * stated exception. The last test tries the range lookup on a small table of its own.
 */
#include "shell/langtables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <iostream>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace Language;

// Each list as the text tables give it, form by form and reader by reader.

namespace MainFormIds {
// Used twice: as part of the main set, and as the list that control rows of this form are checked
// against. A new id here therefore needs a control row as well, or a place among the unpaired ids.
const std::vector<int> tCantorixMain = {
    5, 7, 8, 23, 24, 25, 27, 29, 30, 31, 37, 38, 46, 48,
    62, 70, 71, 80, 81, 83, 84, 85, 86, 87, 100, 139, 241, 245,
    270, 365, 375, 380, 381, 384, 385, 386, 387, 388, 389, 390, 430, 431,
    432, 433, 434, 939, 940, 941, 965, 968, 3170, 3439, 3728, 3750, 3751, 4005,
    4006, 4007, 4008, 4009, 4050, 4600, 4900, 4902, 4903, 4904, 4905, 4906, 4915, 4921,
    5150, 5151, 5159, 5160, 5161, 5162, 5164, 5166, 5167, 5172, 5180, 5181, 5183, 5184,
    5185, 5188, 5189, 5191, 5192, 5193, 5203, 5204, 5205, 5206, 5350, 5351, 5352, 5353,
    5354, 7059, 7070,
    9018,   // our own: the Exit entry, which Linux keeps
};
// Also checked against the control rows. An id shared with tCantorixMain, such as 80, needs a row
// for each of the two forms.
const std::vector<int> tTalMainCommon = {
    6, 10, 14, 15, 17, 18, 20, 21, 22, 26, 31, 32, 34, 44,
    47, 60, 61, 62, 65, 80, 200, 208, 245, 341, 347, 353, 400, 450,
    600, 800, 1000, 1100, 1200, 1400, 1600, 1800, 1830, 1840, 1964, 2000, 2013, 3439,
    3440, 3441, 3442, 3443, 3444, 3445, 3450, 3451, 3452, 3453, 3454, 3455, 3456, 3460,
    3461, 3462, 3464, 3466, 3467, 3780, 3782, 3784, 3786, 3788, 4374, 4600, 5153, 5156,
    5157, 5173, 5174, 5175, 5176, 5177, 5178, 5600, 7028,
    9019,   // our own: the context-help caption
    9020,   // our own: the guitar answer input
};
// This form has no unpaired ids, so each id listed here must have a control row.
const std::vector<int> tMenuDialog = {
    17, 23, 24, 47, 200, 400, 450, 600, 800, 1000, 1100, 1200, 1400, 1600,
    1800, 1830, 1840, 1964, 2000, 5252, 5254, 5256, 5257, 5258, 5259, 5268, 5277,
};
// From here on the form lists feed the merged set alone and are not compared with control rows. An
// id that also stands elsewhere, such as 16, could leave this list without changing the result.
const std::vector<int> tUserResult = {
    16, 4307, 4502, 4504, 4506, 4510, 4511, 4512, 4514, 4518, 4536,
};
const std::vector<int> tAddUserForm = {
    80, 93, 1735, 1746, 4052, 4053, 4056, 4057, 4058, 4060, 4061, 4062, 4064, 4066,
    4068, 4070, 4073, 4076, 4080, 4084, 4087, 4088, 4156, 4158, 4159, 4162, 4164, 4168,
    4170, 4172,
};
// 4050 is in tCantorixMain too; the lists are kept complete per form, so such repeats are
// expected.
const std::vector<int> tUserLogin = {
    90, 93, 4050, 4054, 4060, 4062, 4150, 4152, 4154, 4156,
};
const std::vector<int> tTutorLessonIntro = {
    80, 90, 4301, 4302, 4303, 4307, 4379, 4380,
};
const std::vector<int> tExportImport = {
    80, 95, 4002, 4004, 4012, 4014, 4016, 4017, 4018, 4019, 4021, 4042, 4043, 4048,
};
const std::vector<int> tUserListParentForm = {
    5, 22, 23, 26, 30, 40, 45, 49, 51, 53, 55, 56, 58, 65,
    80, 95, 4501, 4503, 4519, 4534, 4537, 4538, 4539, 6010,
};
const std::vector<int> tExSetupParentForm = {
    5, 30, 40, 65, 80, 90, 93, 95, 311, 312, 313, 3780, 3784,
};
// 341, 347 and 353 are also in tTalMainCommon and count once in the merged set.
const std::vector<int> tChordOps = {
    63, 308, 310, 314, 315, 316, 320, 321, 340, 341, 347, 348, 349, 350,
    351, 353, 354, 355, 356, 357, 359, 360, 361, 510, 550, 760, 762, 763,
    764, 765, 780, 1730, 1732, 1734, 1746, 1935, 1936, 1937, 1938, 1939, 1940, 1941,
    2100, 2102, 3102, 3104, 3106, 3108,
};
const std::vector<int> tMelodyOps = {
    63, 137, 550, 930, 931, 936, 937, 1730, 1731, 1733, 1734, 1746, 1747, 1901,
    1902, 1903, 1905, 1910, 1912, 1913, 1920, 1921, 1923, 1924, 1926, 1928, 1933, 1935,
    1936, 1937, 1938, 1939, 1940, 1941, 1946, 1947, 1948, 1949, 1950, 1951, 1952, 1953,
    1954, 1955, 1956, 1957, 1958, 1959, 1960, 1961, 1962, 1963, 3104, 3108, 3110, 3114,
    3118, 3122, 3124,
};
// Overlaps tMelodyOps, but not as a block: 1951 to 1963 stands there without a break, while 1957
// and 1962 are absent here.
const std::vector<int> tRytmeOps = {
    137, 550, 902, 905, 907, 910, 912, 915, 917, 925, 930, 931, 935, 937,
    950, 952, 954, 956, 1340, 1901, 1933, 1951, 1952, 1953, 1954, 1955, 1956, 1958,
    1959, 1960, 1961, 1963,
};
const std::vector<int> tSystemadmin = {
    80, 90, 93, 4185, 4187, 4188, 4190, 5110, 6400, 6402, 6404,
};
const std::vector<int> tConfigWizard = {
    93, 137, 146, 152, 182, 183, 196, 197, 198, 3728, 3750, 5113, 5120, 5124,
    5126, 5127, 5128, 5129, 5132,
};
// Adds nothing new to the merged set: 5 and 70 are in tCantorixMain, 80 and 95 in tExportImport,
// and 4307 in tUserResult.
const std::vector<int> TTutorEditor = {
    5, 70, 80, 95, 4307,
};
const std::vector<int> tTutorEditCommon = {
    80,
};
const std::vector<int> tTutorheaderEdit = {
    80, 90, 93, 4354, 4356,
};
const std::vector<int> tEditTutorLevel = {
    80, 90, 93, 5110, 5254,
};
const std::vector<int> tStudentsinClass = {
    95,
};
const std::vector<int> tClassMaintenance = {
    23, 80, 95,
};
// The same three ids open a run in the first reader list below, so they are counted once.
const std::vector<int> TSyncProgress = {
    7001, 7002, 7003,
};
}  // namespace MainFormIds

// One inner list per reader. Their order does not matter because they all go into the same set,
// and some, such as {80} and {95}, repeat ids that the forms already give.
const std::vector<std::vector<int>> kMainReaderLists = {
    {21, 22, 24, 42, 47, 50, 59, 91, 94, 96, 97, 240, 4020, 4026, 4028, 4029, 4032, 4033, 4035, 4036, 4037, 4039, 4059, 4089, 4090, 4100, 4101, 4103, 4104, 4106, 4108, 4110, 4111, 4112, 4114, 4116, 4118, 4513, 4515, 4516, 4522, 4523, 4526, 4533, 4535, 4540, 4541, 4542, 4543, 4545, 4546, 4551, 4552, 4553, 5110, 6000, 6001, 6006, 6008, 6010, 6012, 6014, 6015, 6060, 6064, 6066, 6068, 7001, 7002, 7003, 7006, 7007, 7008, 7009, 7010, 7011, 7012, 7013, 7014, 7015, 7016, 7017, 7022, 7023, 7024, 7025, 7026, 7029, 7040, 7041, 7044, 7045, 7048, 7051, 7052, 7053, 7055, 7056, 7057, 7058, 7061, 7062, 7063},
    {16, 154, 930, 937, 1953, 1965, 1966, 1967, 1968, 1969, 1970, 1971, 1972, 1973, 1974, 1975, 1976, 1977, 1978, 1979, 1980, 1981, 1982, 1983, 1984, 1985, 1986, 1987, 1988, 1989, 1990, 1991, 1992, 1993, 1994, 1995, 1996, 1997, 1998, 1999, 2201, 2203, 2204, 2205, 2206, 2207, 2208, 2209, 2210, 2211, 2212, 2213, 2214, 2217, 2219, 2221, 2222, 2230, 2231, 2232, 2233, 2234, 2236, 2300, 4300, 4301, 4312, 4314, 4316, 4318, 4320, 4321, 4322, 4323, 4324, 4325, 4326, 4327, 4328, 4330, 4331, 4334, 4335, 4336, 4408, 5114, 5118, 7064},
    {10, 15, 38, 44, 80, 90, 92, 93, 338, 396, 397, 398, 399, 510, 550, 552, 554, 555, 556, 558, 562, 564, 566, 938, 1502, 1520, 1734, 1750, 1752, 1753, 1754, 1755, 1757, 1760, 1761, 1920, 3864, 4087, 4350, 4351, 4354, 4356, 4357, 4358, 4359, 4361, 4362, 4363, 4374, 4800, 4801, 4802, 5006, 5017, 5110, 5113, 5115, 5135, 5136, 5140, 5141, 5500, 5512, 7000, 7004, 7005, 7028, 7030, 7046, 7047},
    {250, 251, 252, 253, 254, 255, 1923, 4410, 4411, 4413, 4414, 4416, 4425, 4426, 4427, 4430, 4431, 4433, 4434, 4436, 4440, 4441, 4450, 4451, 4459, 4460, 4461, 4462, 4463, 4464, 4465, 4466, 4467, 4480, 4482, 4484, 4520, 5011, 5015, 5027, 5031, 5034, 5035, 5038, 5039, 5040, 5042, 5046, 5098, 5454, 5462, 5464, 7049, 7050},
    {206, 220, 233, 234, 235, 236, 238, 244, 248, 267, 268, 269, 406, 420, 455, 456, 615, 815, 820, 831, 832, 838, 839, 840, 845, 847, 942, 969, 970, 1122, 1206, 1810, 1815, 1816, 1945, 4308, 5014, 5016, 5019},
    {242, 3194, 3196, 4373, 4527, 4529, 5002, 5050, 5108, 5245, 5246, 5247, 5248, 5254, 5260, 5261, 5262, 5265, 5270, 5274, 5275, 5309, 7027, 7031, 7072},
    {11, 1735, 4166, 4524, 7070},
    {805, 1746, 2215, 2216, 5112},
    {3713, 3714, 5700, 5702, 5704},
    {99, 227, 228, 5506},
    {811, 812, 814, 816},
    {205, 1964, 4304},
    {813, 817, 3700},
    {4012, 4038, 4544},
    {230, 247},
    {2202, 2218},
    {5032, 5033},
    {5116, 5117},
    {5453, 5460},
    {80},
    {90, 93},
    {95},
    {98},
    {102},
    {137},
    {5005},
    {5007},
    {5008},
    {5010, 5099},
    {5501},
    {5505},
};
// Mixes ids found in other lists, such as 5 and 18, with ids that come from here alone, such as
// 12. Dropping one of the latter makes the main set differ from its ranges.
const std::vector<int> kMain_noreader = {
    5, 12, 18, 40, 212, 213, 214, 215, 216, 221, 222, 223, 224, 225,
    226, 237, 1758, 2220, 4022, 4023, 4024, 4058, 4113, 4120, 4370, 4378, 4528, 4600,
    4601, 4604, 4606, 4610, 4612, 4614, 5020, 5021, 5023, 5030, 5036, 5045, 5047, 5060,
    5061, 5062, 5065, 5066, 5199, 5264, 5412, 5455, 5456, 5457, 5458, 6002, 6003, 6004,
    6017, 6019, 6020, 6022, 6024, 6026, 6028, 6030, 6032, 6034, 6050, 6052, 6062, 7018,
    7019, 7020, 7021, 7042, 7043, 7060,
};
// Some ids here belong to forms as well: 4158 is in tAddUserForm and 6010 in tUserListParentForm.
const std::vector<int> kMain_tables = {
    16, 322, 362, 363, 364, 366, 367, 368, 515, 516, 517, 520, 521, 522,
    525, 526, 527, 531, 532, 533, 534, 1736, 1737, 1738, 1739, 1744, 1770, 1771,
    1772, 1775, 1776, 1777, 1778, 1779, 3001, 3003, 3171, 3172, 3173, 3174, 3175, 3176,
    3177, 3178, 3179, 3200, 3201, 3202, 3203, 3204, 3205, 3206, 3207, 3208, 3209, 3210,
    3211, 3212, 3286, 3288, 3290, 3292, 3293, 3294, 3295, 3296, 3297, 3298, 3299, 3400,
    3401, 3402, 3403, 3404, 3405, 3406, 3416, 3500, 3501, 3502, 3503, 3504, 3505, 3506,
    3511, 3512, 3514, 3515, 3516, 3520, 3521, 3523, 3524, 3525, 3530, 3531, 3532, 3533,
    3534, 3535, 3536, 3581, 3582, 3583, 3584, 3704, 3706, 3784, 4130, 4132, 4134, 4135,
    4158, 4307, 4381, 4382, 4383, 4384, 4385, 4386, 4387, 4388, 4389, 4390, 4391, 4392,
    4393, 4394, 4420, 4421, 4422, 4423, 4453, 4454, 4455, 4456, 4457, 4458, 4500, 4502,
    4504, 4506, 4507, 4508, 4512, 4514, 4518, 5024, 5184, 5185, 5186, 5210, 5211, 5212,
    5213, 5214, 5215, 5216, 5217, 5218, 5219, 5220, 5254, 5311, 5312, 5313, 5314, 5315,
    5316, 5317, 5318, 5319, 5320, 5321, 5322, 6010,
};
// 3102, 3104, 3106 and 3108 are in tChordOps too.
const std::vector<int> kMain_structures = {
    1510, 1511, 1512, 1513, 1514, 1515, 3000, 3002, 3004, 3006, 3007, 3008, 3010, 3012,
    3014, 3016, 3018, 3020, 3022, 3024, 3026, 3028, 3030, 3040, 3042, 3044, 3046, 3048,
    3050, 3052, 3054, 3056, 3058, 3060, 3100, 3102, 3104, 3106, 3108, 3110, 3112, 3114,
    3116, 3118, 3120, 3122, 3124, 3126, 3128, 3130, 3132, 3134, 3136, 3138, 3140, 3142,
    3144, 3146, 3148, 3149, 3150, 3151, 3152, 3153, 3154, 3155, 3156, 3157, 3158, 3159,
    3160, 3190, 3192, 3300, 3302, 3304, 3306, 3308, 3310, 3312, 3314, 3316, 3318, 3320,
    3322, 3324, 3326, 3328, 3329, 3330, 3332, 3334, 3336, 3338, 3340, 3342, 3344, 3346,
    3348, 3350, 3352, 3354, 3356, 3358,
};
// 3704 and 3706 are repeated from kMain_tables; the other ids carry on from there.
const std::vector<int> kMain_profiles = {
    3704, 3706, 3708, 3710, 3711, 3712, 3730, 3732, 3734, 3736, 3738, 3740, 3742,
};
// Holds ids that the kernel test assigns to exercises, among them 205, 605, 1220 and 5221.
const std::vector<int> kMain_extexts = {
    205, 210, 211, 265, 411, 605, 607, 805, 807, 808, 809, 821, 822, 823,
    825, 827, 830, 1010, 1106, 1110, 1111, 1112, 1114, 1116, 1117, 1118, 1119, 1120,
    1121, 1210, 1212, 1215, 1220, 1225, 1230, 1235, 1240, 1245, 1411, 1611, 1811, 2011,
    4335, 5221, 5222, 5223, 5224, 5225, 5226, 5227, 5228, 5229, 5230, 5231, 5232, 5233,
    5234,
};
// All four ids are in tTalMainCommon already, so the list does not enlarge the merged set.
const std::vector<int> kMain_instruments = {
    2013, 3782, 3786, 3788,
};
// Kept apart so that the first printed count leaves them out. They close holes between listed ids:
// with 557, 559 to 561 and 563 added, 554 to 564 becomes one unbroken run.
const std::vector<int> kMainGapIds = {
    401, 402, 403, 557, 559, 560, 561, 563, 567, 569, 571, 1759, 1765, 5465,
};
// Each of these is in kTeacherVariableIds as well, so the main group and the teacher group overlap
// on purpose here and both range tables must cover them.
const std::vector<int> kMainTeacherVariableIds = {
    6105, 6143, 6147, 6250, 6308, 6419, 6425, 6428, 6436, 6440, 6441,
};
const std::vector<int> kProgramSettingsControlIds = {
    74, 76, 101, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
    115, 117, 120, 125, 126, 127, 132, 135, 137, 139, 140, 141, 142, 143,
    144, 145, 146, 148, 149, 150, 151, 152, 153, 155, 156, 160, 161, 162,
    163, 164, 165, 167, 168, 171, 173, 174, 175, 176, 177, 179, 180, 181,
    184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197,
    198, 208, 4715, 4716, 4717, 4724, 4726, 4727, 4728, 4729, 4731, 4915, 5006, 5153,
    5154, 5630,
};
// Must equal the settings ranges exactly. It may share ids with the main group, as 137 and 208 do,
// but 199 has to stay out of that group.
const std::vector<int> kProgramSettingsAllIds = {
    74, 76, 101, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
    115, 117, 120, 125, 126, 127, 132, 135, 137, 139, 140, 141, 142, 143,
    144, 145, 146, 148, 149, 150, 151, 152, 153, 155, 156, 160, 161, 162,
    163, 164, 165, 167, 168, 171, 173, 174, 175, 176, 177, 179, 180, 181,
    184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197,
    198, 199, 201, 202, 203, 208, 4705, 4706, 4707, 4709, 4710, 4711, 4715, 4716,
    4717, 4724, 4726, 4727, 4728, 4729, 4730, 4731, 4915, 5006, 5153, 5154, 5630, 5648,
    5649, 5650, 5651, 5652, 5653, 5654, 5655, 5656, 5657, 5658, 5659, 5660, 5661, 5662,
    5663, 5664, 5665, 5666, 5667, 5668, 5669, 5670, 5671, 5672, 5673, 5674, 5675, 5676,
    5677, 5678, 5679, 5680, 5681, 5682, 5683, 5684, 5685, 5686,
};
// Shares 5630 and the run 5648 to 5686 with the settings list. A change to that run has to be made
// in both lists and in both range tables.
const std::vector<int> kMicWizardAllIds = {
    182, 183, 5600, 5602, 5604, 5605, 5606, 5607, 5609, 5610, 5611, 5612, 5615, 5616,
    5617, 5618, 5619, 5626, 5628, 5629, 5630, 5631, 5633, 5634, 5635, 5648, 5649, 5650,
    5651, 5652, 5653, 5654, 5655, 5656, 5657, 5658, 5659, 5660, 5661, 5662, 5663, 5664,
    5665, 5666, 5667, 5668, 5669, 5670, 5671, 5672, 5673, 5674, 5675, 5676, 5677, 5678,
    5679, 5680, 5681, 5682, 5683, 5684, 5685, 5686,
};
// 6105 and 6106 come back in kTeacherVariableIds; the merged teacher set holds them once.
const std::vector<int> kTeacher_tTutorEditCommon = {
    6100, 6102, 6104, 6105, 6106, 6108, 6116, 6117, 6118, 6120, 6126, 6127, 6128, 6129,
    6138, 6141, 6142, 6145, 6149,
};
const std::vector<int> kTeacher_TTutorEditor = {
    6112, 6132, 6160, 6161,
};
const std::vector<int> kTeacher_tTutorheaderEdit = {
    6108, 6172, 6175, 6176, 6177,
};
// 6220 is also in kTeacher_tUserslist.
const std::vector<int> kTeacher_tEditTutorLevel = {
    6200, 6202, 6204, 6205, 6206, 6208, 6210, 6211, 6212, 6216, 6218, 6220, 6221, 6222,
    6223, 6224, 6225, 6226, 6227, 6228, 6229, 6230, 6232,
};
// 6250 is in the main group too, through kMainTeacherVariableIds, so it has to be covered by both
// groups' ranges.
const std::vector<int> kTeacher_tClassMaintenance = {
    6250, 6252, 6253, 6254, 6256, 6257, 6258, 6260, 6262, 6268,
};
const std::vector<int> kTeacher_tStudentsinClass = {
    6280, 6282, 6286, 6288,
};
const std::vector<int> kTeacher_tUserslist = {
    6220, 6268, 6308, 6310, 6312, 6314, 6326, 6330, 6332, 6333, 6334, 6338,
};
// 6310, 6312 and 6314 are shared with kTeacher_tUserslist.
const std::vector<int> kTeacher_tUserListParentForm = {
    6300, 6301, 6302, 6303, 6304, 6306, 6310, 6312, 6314, 6335,
};
const std::vector<int> kTeacher_tSystemadmin = {
    6406, 6415, 6416, 6417, 6420, 6422, 6424, 6426,
};
// Merged with the teacher form lists before the comparison, so an id missing from the forms can
// still be supplied here.
const std::vector<int> kTeacherVariableIds = {
    6105, 6106, 6113, 6122, 6133, 6134, 6140, 6143, 6144, 6146, 6147, 6148, 6150, 6152,
    6154, 6156, 6157, 6158, 6162, 6163, 6164, 6165, 6167, 6213, 6234, 6235, 6236, 6250,
    6264, 6265, 6266, 6284, 6308, 6309, 6315, 6316, 6318, 6320, 6322, 6324, 6326, 6330,
    6332, 6340, 6341, 6342, 6343, 6344, 6345, 6419, 6425, 6428, 6435, 6436, 6440, 6441,
};

// Both ends of a range are included: {10, 20} gives eleven ids and {5, 5} gives one. A range whose
// First is above its Last gives none. How the table splits or orders its ranges leaves no trace in
// the set.
std::set<int> Expand(std::span<const tIdRange> ranges)
{
    std::set<int> ids;
    for (const tIdRange& r : ranges)
        for (int id = r.First; id <= r.Last; ++id)
            ids.insert(id);
    return ids;
}

// Inserting into a set ignores ids already present, so the printed sizes count different ids and
// not list entries.
void Add(std::set<int>& set, const std::vector<int>& ids) { set.insert(ids.begin(), ids.end()); }

TEST(LangIds, MainSetEqualsTheListsOfFormsReadersTablesAndObjects)
{
    std::set<int> listed;
    // The loop runs over addresses, which avoids copying the vectors. A form list added above
    // takes no part in the check until its address is added here.
    for (const auto* form : {&MainFormIds::tCantorixMain, &MainFormIds::tTalMainCommon, &MainFormIds::tMenuDialog,
                             &MainFormIds::tUserResult, &MainFormIds::tAddUserForm, &MainFormIds::tUserLogin,
                             &MainFormIds::tTutorLessonIntro, &MainFormIds::tExportImport,
                             &MainFormIds::tUserListParentForm, &MainFormIds::tExSetupParentForm,
                             &MainFormIds::tChordOps, &MainFormIds::tMelodyOps, &MainFormIds::tRytmeOps,
                             &MainFormIds::tSystemadmin, &MainFormIds::tConfigWizard, &MainFormIds::TTutorEditor,
                             &MainFormIds::tTutorEditCommon, &MainFormIds::tTutorheaderEdit,
                             &MainFormIds::tEditTutorLevel, &MainFormIds::tStudentsinClass,
                             &MainFormIds::tClassMaintenance, &MainFormIds::TSyncProgress})
        Add(listed, *form);
    for (const auto& reader : kMainReaderLists)
        Add(listed, reader);
    for (const auto* list : {&kMain_noreader, &kMain_tables, &kMain_structures, &kMain_profiles, &kMain_extexts,
                             &kMain_instruments})
        Add(listed, *list);
    // The counts are printed for information; nothing is asserted about them.
    std::cout << "group 1: " << listed.size() << " listed ids";
    Add(listed, kMainGapIds);
    Add(listed, kMainTeacherVariableIds);
    std::cout << ", " << listed.size() << " with the ids read elsewhere\n";
    // Set equality works both ways: an id in the ranges but in no list fails, and so does a listed
    // id outside the ranges.
    EXPECT_EQ(Expand(MainIds()), listed);

    // Every control row belongs to its form's list.
    const std::map<std::string, const std::vector<int>*> forms = {{"tCantorixMain", &MainFormIds::tCantorixMain},
                                                                  {"tTalMainCommon", &MainFormIds::tTalMainCommon},
                                                                  {"tMenuDialog", &MainFormIds::tMenuDialog}};
    for (const tLangControlRow& row : MainControlRows()) {
        const auto form = forms.find(row.Form);
        // Has to stop the test, because the next line dereferences the iterator, which must not be
        // done with end().
        ASSERT_NE(form, forms.end()) << row.Form;
        const auto& ids = *form->second;
        EXPECT_NE(std::find(ids.begin(), ids.end(), row.Id), ids.end()) << row.Id << " " << row.Object;
    }
    // Every id of these forms is paired with a control of that form, except
    // the branches that are code (26, 245, 4009, 5181, the instrument name
    // 2013) and the commands the window does not offer.
    const std::map<std::string, std::set<int>> unpaired = {
        {"tCantorixMain", {245, 4009, 5181,
                           27,                   // log in as another user: the login runs at start-up only
                           4904, 4905, 4906,     // print preview, page setup, table export: not offered
                           7059}},               // synchronise now: the synchroniser runs on its own
        {"tTalMainCommon", {26, 245, 2013}},
        {"tMenuDialog", {}},
    };
    // The opposite direction: collects the ids of each form that no control row names and compares
    // them with the exceptions. The match is exact, so giving 7059 a control row fails here until
    // 7059 is taken out of the exceptions.
    for (const auto& [form, ids] : forms) {
        std::set<int> open;
        for (const int id : *ids) {
            bool paired = false;
            // The form must match as well as the id; a row for id 80 on one form does not pair the
            // same id on another.
            for (const tLangControlRow& row : MainControlRows())
                paired = paired || (row.Id == id && row.Form == form);
            if (!paired)
                open.insert(id);
        }
        // at() throws for a missing key, which is why tMenuDialog needs its empty entry in the
        // map.
        EXPECT_EQ(open, unpaired.at(form)) << form;
    }
    // Exercise texts belong to the main group, so a row whose id lies outside the main ranges
    // fails.
    for (const tExerciseTextRow& row : ExerciseTextRows())
        EXPECT_TRUE(Contains(MainIds(), row.Id)) << row.Id;
}

TEST(LangIds, DialogSets)
{
    // The teacher ids are spread over several lists and are merged first; the settings and wizard
    // ids each come from one complete list.
    std::set<int> teacher;
    for (const auto* form : {&kTeacher_tTutorEditCommon, &kTeacher_TTutorEditor, &kTeacher_tTutorheaderEdit,
                             &kTeacher_tEditTutorLevel, &kTeacher_tClassMaintenance, &kTeacher_tStudentsinClass,
                             &kTeacher_tUserslist, &kTeacher_tUserListParentForm, &kTeacher_tSystemadmin})
        Add(teacher, *form);
    Add(teacher, kTeacherVariableIds);
    const std::set<int> settings(kProgramSettingsAllIds.begin(), kProgramSettingsAllIds.end());
    const std::set<int> wizard(kMicWizardAllIds.begin(), kMicWizardAllIds.end());
    std::cout << "group 2: " << settings.size() << ", group 4: " << wizard.size() << ", group 8: " << teacher.size()
              << "\n";
    EXPECT_EQ(Expand(ProgramSettingsIds()), settings);
    EXPECT_EQ(Expand(MicWizardIds()), wizard);
    EXPECT_EQ(Expand(TeacherFormsIds()), teacher);
    // The equalities above already cover this run of 39 ids. The loop states that both groups must
    // hold it, and names the id that drops out.
    for (int id = 5648; id <= 5686; ++id)
        EXPECT_TRUE(Contains(ProgramSettingsIds(), id) && Contains(MicWizardIds(), id)) << id;
    EXPECT_FALSE(Contains(MainIds(), 199)) << "a settings-dialog id is no main text";
}

TEST(LangIds, Contains)
{
    // Two single-id ranges around a wider one. The ids tried lie on both edges of the wide range
    // (10 and 20), inside it (15), in the gaps (6 and 21) and beyond either end of the table (4
    // and 31).
    const tIdRange ranges[] = {{5, 5}, {10, 20}, {30, 30}};
    for (const auto& [id, expected] : std::vector<std::pair<int, bool>>{
             {4, false}, {5, true}, {6, false}, {10, true}, {15, true}, {20, true}, {21, false}, {30, true}, {31, false}})
        EXPECT_EQ(Contains(ranges, id), expected) << id;
}

}  // namespace
