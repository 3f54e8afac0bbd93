// SPDX-License-Identifier: GPL-3.0-or-later
// The salient-object model module: OpenCV's DNN module behind plain functions, built as a shared
// module that programs load on first use (see salient_model.h).
#include "segmentation/salient_model.h"

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Ownership of the returned Net passes to the caller, who frees it with release(). The unique_ptr
// frees it if anything below throws.
void* load(const std::string& path, std::string& error) {
    try {
        auto net = std::make_unique<cv::dnn::Net>(cv::dnn::readNetFromONNX(path));
        if (net->empty()) {
            error = "the file holds no network";
            return nullptr;
        }
        net->setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        net->setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        return net.release();
    } catch (const cv::Exception& e) {
        // cv::Exception's err is the bare message; what() is used only when err is empty.
        error = e.err.empty() ? e.what() : e.err;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return nullptr;
}

bool run(void* network, const cv::Mat& bgr, cv::Size input, cv::Mat& probability, std::string& error) {
    if (!tessivo::salientRunInputIsValid(network, bgr, input, error)) return false;
    auto& net = *static_cast<cv::dnn::Net*>(network);
    try {
        // RGB in 0…1 less 0.5, the network's training normalisation.
        const cv::Mat blob = cv::dnn::blobFromImage(bgr, 1.0 / 255, input, cv::Scalar(127.5, 127.5, 127.5), true, false);
        net.setInput(blob);
        const cv::Mat out = net.forward("output");
        if (out.dims != 4 || out.size[0] != 1 || out.size[1] != 1 || out.size[2] != input.height || out.size[3] != input.width) {
            error = "the network's output is not one map at the input size";
            return false;
        }
        // This wraps the output without copying. cv::min then writes the clamped map into
        // `probability` as its own matrix, so nothing returned points into `out`.
        cv::Mat map(input.height, input.width, CV_32F, const_cast<float*>(out.ptr<float>()));
        cv::min(cv::max(map, 0.0), 1.0, probability);
        return true;
    } catch (const cv::Exception& e) {
        error = e.err.empty() ? e.what() : e.err;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

void release(void* network) { delete static_cast<cv::dnn::Net*>(network); }

const tessivo::SalientModelInterface kInterface{tessivo::SalientModelInterface::kVersion, &load, &run, &release};

}  // namespace

// The exported entry point named by kSalientModelEntry. It returns the same static table on every
// call.
extern "C" __attribute__((visibility("default"))) const tessivo::SalientModelInterface* tessivo_salient_model_module() {
    return &kInterface;
}
